// The generation mix as the user meets it: the main window's CO2 and curtailment lines over a
// real results file from a local server, their tooltips, the tray's line, the curtailment
// notification on a private bus, the status document's mix, and the overview's CO2 column.
#include "api/StatusDocument.h"
#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "generation/MixFetch.h"
#include "menubar/MyCocoaMBS.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TopLevels.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"
#include "ui/WindowOverview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

// Kyushu's results file of April 2026, at its address on the area base URL.
const QString kPath = QStringLiteral("/td_area_jukyu/csv/eria_jukyu_202604_09.csv");
const QString kFile = QStringLiteral("kyushu_eria_jukyu_202604_09_first100.csv");
// The half hour 10:00〜10:30 of 2026/4/2 (the row the file labels 10:30), worked by hand:
// 12,072 MW from the sources, solar 4,716 (39 %), nuclear 3,878 (32 %), coal 1,446 (12 %);
// 2,099,620 g / 12,072 = 174 g/kWh; 1,142 MW of solar curtailed.
const QString kLine =
    QStringLiteral("CO2 174g/kWh（10:00〜10:30）太陽光 39%・原子力 32%・石炭 12%");
const QString kCurtailment = QStringLiteral("再エネ出力制御：太陽光 114万kW（10:00〜10:30）");

QList<LocalServer::Request> mixRequests(const LocalServer &server) {
    QList<LocalServer::Request> asked;
    for (const LocalServer::Request &request : server.requests())
        if (request.path == kPath)
            asked << request;
    return asked;
}

// The window's n-th request for the results file was answered and read.
bool fetched(const LocalServer &server, const Window1 &window, int n) {
    return QTest::qWaitFor(
        [&] { return mixRequests(server).size() >= n && !window.findChild<MixFetch *>(); }, 10000);
}

struct KyushuWindow {
    explicit KyushuWindow(LocalServer &server, const QString &area = QStringLiteral("kyushu")) {
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.trayAvailable = [] { return true; };
        env.clock.at = japan(2026, 4, 2, 10, 40);
        saveAreaKey(env.prefDir.path(), area);
    }
    Window1 &start() {
        window =
            std::make_unique<Window1>(env.services, QStringLiteral("<tepcomode>hour</tepcomode>"));
        window->StartABC();
        return *window;
    }
    TextLabel *label(const char *name) const {
        return window->findChild<TextLabel *>(QLatin1String(name));
    }

    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
};

} // namespace

class TestMixWindow : public QObject {
    Q_OBJECT
private slots:
    void linesOfTheLatestHalfHour() {
        LocalServer server;
        server.serve(kPath, fixtureBytes(kFile));
        KyushuWindow kyushu(server);
        Window1 &window = kyushu.start();
        TextLabel *line = kyushu.label("StaticTextMix");
        TextLabel *curtailment = kyushu.label("StaticTextCurtail");
        QTRY_COMPARE(line->text(), kLine);
        QVERIFY(line->isVisibleTo(&window));
        QCOMPARE(curtailment->text(), kCurtailment);
        QVERIFY(curtailment->isVisibleTo(&window));
        // In the colour of a good time, as the outlook's stable level.
        QCOMPARE(curtailment->palette().color(QPalette::WindowText), QColor(0x2E, 0x9D, 0x46));
        const QStringList tip = line->toolTip().split(u'\r');
        QCOMPARE(tip.value(0), QStringLiteral("発電の内訳（10:00〜10:30）"));
        QVERIFY(tip.contains(QStringLiteral("原子力 32%（3,878MW）")));
        QVERIFY(tip.contains(QStringLiteral("太陽光 39%（4,716MW）")));
        QVERIFY(tip.contains(QStringLiteral(
            "CO2 174g/kWh：エリア内の発電ベース、ライフサイクル排出係数による推計")));
        QCOMPARE(curtailment->toolTip(),
                 QStringLiteral(
                     "再エネ出力制御中：余った電気を捨てています。今は電気を使うのに良い時間です"));
        QVERIFY(window.emenu->trayIcon()->toolTip().endsWith(
            u"\n再エネ出力制御中：余った電気を捨てています。今は電気を使うのに良い時間です"));

        // The panel grew for the two lines; nothing under it is covered.
        QCOMPARE(window.centralWidget()->height(), 510);
        QVERIFY(curtailment->geometry().bottom() <
                window.findChild<QWidget *>(QStringLiteral("Rectangle1"))->y());
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("BevelButton1"))->y(), 469);

        // What other programs read agrees with the window.
        const StatusDocument document = statusDocument(window.statusInput());
        const QJsonObject mix = document.json().value(QStringLiteral("mix")).toObject();
        QCOMPARE(mix.value(QStringLiteral("co2_g_per_kwh")).toInt(), 174);
        QCOMPARE(mix.value(QStringLiteral("start")).toString(), "2026-04-02T10:00:00+09:00");
        QCOMPARE(mix.value(QStringLiteral("end")).toString(), "2026-04-02T10:30:00+09:00");
        QCOMPARE(mix.value(QStringLiteral("share_percent")).toObject().value("solar").toInt(), 39);
        QCOMPARE(mix.value(QStringLiteral("output_mw")).toObject().value("coal").toInt(), 1446);
        QCOMPARE(mix.value(QStringLiteral("curtailed_mw")).toObject().value("solar").toInt(), 1142);
        QCOMPARE(document.co2Intensity(), 174);
        QVERIFY(document.toText().contains(kLine));

        // At most once per 30 minutes: a refresh meanwhile asks nothing; 手動更新 asks at once,
        // and a failed download keeps today's half hours.
        QVERIFY(fetched(server, window, 1));
        window.LoadTOKYO();
        QVERIFY(!window.findChild<MixFetch *>());
        server.serve(kPath, "<html>busy</html>", 503);
        window.findChild<QPushButton *>(QStringLiteral("PushButton4"))->click();
        QVERIFY(fetched(server, window, 2));
        QCOMPARE(mixRequests(server).size(), 2);
        QCOMPARE(line->text(), kLine);
        // 31 minutes on, the next refresh asks again.
        kyushu.env.clock.at = japan(2026, 4, 2, 11, 11);
        window.LoadTOKYO();
        QVERIFY(fetched(server, window, 3));
        QCOMPARE(mixRequests(server).size(), 3);
        // At midnight the day's half hours become yesterday's: its last one is the latest, and
        // the new day's file is asked for.
        kyushu.env.clock.at = japan(2026, 4, 3, 0, 0);
        window.newDay();
        QVERIFY2(line->text().contains(u"（23:30〜24:00）"), qPrintable(line->text()));
        QVERIFY(!curtailment->isVisibleTo(&window));
    }

    void unavailableAndThe2011Mode() {
        LocalServer server;
        {
            KyushuWindow kyushu(server);
            Window1 &window = kyushu.start();
            QVERIFY(fetched(server, window, 1));
            TextLabel *line = kyushu.label("StaticTextMix");
            QTRY_COMPARE(line->text(), QStringLiteral("発電の内訳：取得できません"));
            QVERIFY(!kyushu.label("StaticTextCurtail")->isVisibleTo(&window));
            QCOMPARE(statusDocument(window.statusInput()).co2Intensity(), -1);
        }
        server.clearRequests();
        server.serve(kPath, fixtureBytes(kFile));
        KyushuWindow legacy(server, QStringLiteral("tokyo2011"));
        Window1 &window = legacy.start();
        // The refresh ran whole inside the start: a download of the results would be under way.
        QVERIFY(window.statusInput().japanNow.isValid());
        QVERIFY(!window.findChild<MixFetch *>());
        QCOMPARE(mixRequests(server).size(), 0);
        QCOMPARE(window.centralWidget()->height(), 470);
        QVERIFY(!legacy.label("StaticTextMix")->isVisibleTo(&window));
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("BevelButton1"))->y(), 429);
        // Choosing an area grows the panel and asks for its file at once.
        window.setArea(QStringLiteral("kyushu"));
        QCOMPARE(window.centralWidget()->height(), 510);
        window.LoadTOKYO();
        QTRY_COMPARE(legacy.label("StaticTextMix")->text(), kLine);
    }

    void newMonthBeforeItsFirstRow() {
        // 0:10 on May 1st: May's file is there, with its header and no row yet.
        LocalServer server;
        server.serve(QStringLiteral("/td_area_jukyu/csv/eria_jukyu_202605_09.csv"),
                     "DATE,TIME,エリア需要,原子力,火力(LNG),火力(石炭),火力(石油),火力(その他),"
                     "水力,地熱,バイオマス,太陽光発電実績,太陽光出力制御量,風力発電実績,"
                     "風力出力制御量,揚水,蓄電池,連系線,その他,合計\r\n");
        KyushuWindow kyushu(server);
        kyushu.env.clock.at = japan(2026, 5, 1, 0, 10);
        kyushu.start();
        TextLabel *line = kyushu.label("StaticTextMix");
        QTRY_COMPARE(line->text(), QStringLiteral("発電の内訳：今日の分はまだ発表されていません"));
        QCOMPARE(
            line->toolTip(),
            QStringLiteral("送配電事業者のエリア需給実績は、今日の分がまだ発表されていません。"));
    }

    void curtailmentAnnouncedOnceADay() {
        test::PrivateBus bus;
        QVERIFY2(!bus.address().isEmpty(), "dbus-daemon did not start");
        test::FakeNotificationService service(bus.address());
        QVERIFY(service.start());
        LocalServer server;
        server.serve(kPath, fixtureBytes(kFile));
        KyushuWindow kyushu(server);
        kyushu.env.services.notificationBus = bus.address();
        {
            Window1 &window = kyushu.start();
            QTRY_COMPARE(kyushu.label("StaticTextCurtail")->text(), kCurtailment);
            // Off by default; turned on while curtailing, it is said at once.
            QCOMPARE(service.received.size(), 0);
            QVERIFY(!window.announcesCurtailment());
            QVERIFY(window.setAnnouncesCurtailment(true));
            QTRY_COMPARE(service.received.size(), 1);
            QCOMPARE(service.received[0].summary, QStringLiteral("再エネ出力制御（九州エリア）"));
            QCOMPARE(service.received[0].body,
                     QStringLiteral("太陽光 114万kW（10:00〜10:30）の出力を捨てています。\n"
                                    "今は電気を使うのに良い時間です。"));
        }
        QCOMPARE(readOwnSetting(kyushu.env.prefDir.path(), own::kCurtailAnnounced),
                 QStringLiteral("kyushu 2026-04-02"));
        // A restart the same day says nothing again; nor does a return to an area said today.
        kyushu.env.clock.at = japan(2026, 4, 2, 11, 10);
        Window1 &restarted = kyushu.start();
        QVERIFY(fetched(server, restarted, 2));
        server.serve(QStringLiteral("/nw/jukyuu/sys/eria_jukyu_202604_07.csv"),
                     fixtureBytes(kFile)); // Chugoku curtailing as Kyushu did
        restarted.setArea(QStringLiteral("chugoku"));
        restarted.LoadTOKYO();
        QTRY_COMPARE(service.received.size(), 2);
        QCOMPARE(service.received[1].summary, QStringLiteral("再エネ出力制御（中国エリア）"));
        restarted.setArea(QStringLiteral("kyushu"));
        restarted.LoadTOKYO();
        QVERIFY(fetched(server, restarted, 3));
        restarted.PushGrowl(QStringLiteral("later"), QStringLiteral("later"));
        QTRY_COMPARE(service.received.last().summary, QStringLiteral("later"));
        QCOMPARE(service.received.size(), 3);
        QCOMPARE(readOwnSetting(kyushu.env.prefDir.path(), own::kCurtailAnnounced),
                 QStringLiteral("kyushu 2026-04-02;chugoku 2026-04-02"));
    }

    void overviewCo2Column() {
        LocalServer server;
        server.serve(kPath, fixtureBytes(kFile));
        KyushuWindow kyushu(server);
        Window1 &window = kyushu.start();
        QTRY_COMPARE(kyushu.label("StaticTextMix")->text(), kLine);
        window.showOverview();
        QCOMPARE(test::topLevels<WindowOverview>().size(), 1);
        WindowOverview *overview = test::topLevels<WindowOverview>().first();
        const auto cellOf = [&](const QString &key) {
            for (const OverviewRow &row : overview->rows())
                if (row.key == key)
                    return row.co2;
            return OverviewCell{QStringLiteral("(no row)"), std::nullopt};
        };
        QTRY_COMPARE(cellOf(QStringLiteral("kyushu")).text, QStringLiteral("174g\n制御中"));
        QCOMPARE(cellOf(QStringLiteral("kyushu")).level, Severity::Stable);
        // Another area's file is asked for by the overview (none served here: an empty cell).
        QTRY_VERIFY(overview->runningDownloads() == 0 && !overview->findChild<MixFetch *>());
        QCOMPARE(cellOf(QStringLiteral("tokyo")).text, QString());
        bool askedTokyo = false;
        for (const LocalServer::Request &request : server.requests())
            askedTokyo = askedTokyo || request.path.endsWith(u"eria_jukyu_202604_03.csv");
        QVERIFY(askedTokyo);
        QCOMPARE(overview->TableAreas->horizontalHeaderItem(WindowOverview::Co2Column)->text(),
                 QStringLiteral("CO2"));
    }
};

QTEST_MAIN(TestMixWindow)
#include "tst_mix_window.moc"
