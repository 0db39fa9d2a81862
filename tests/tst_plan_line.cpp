// The household's own price in the main window on the exchange's real file served by a local
// server: the panel's line under the market price and its tooltip, the tray's lines, and the
// threshold notices on a private bus with the fake notification service.
#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "market/PriceFetch.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QTest>

#include <algorithm>

#include <memory>

using namespace kapparo;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

const QString kPath =
    QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2026.csv");
const QString kPrefText = QStringLiteral("<tepcomode>hour</tepcomode>");

// Tokyo's area at 2026/4/18 16:40 with the year's real file on the server, a private bus with the
// fake notification service, and the own settings given.
struct PlanSetup {
    explicit PlanSetup(const QList<std::pair<QString, QString>> &settings)
        : service(bus.address()) {
        started = service.start();
        server.serve(kPath,
                     test::fixtureBytes(QStringLiteral("jepx_spot_summary_2026_to-0419.csv")));
        env.services.endpoints.priceBase = server.baseUrl();
        env.services.notificationBus = bus.address();
        env.clock.at = japan(2026, 4, 18, 16, 40);
        saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo"));
        for (const auto &[tag, value] : settings)
            writeOwnSetting(env.prefDir.path(), tag, value);
    }
    // A window started, once its prices are in.
    Window1 &start(const QString &preftext = kPrefText) {
        window = std::make_unique<Window1>(env.services, preftext);
        window->StartABC();
        [[maybe_unused]] const bool priced = QTest::qWaitFor(
            [&] { return label("StaticTextA4")->text().contains(u"明日 最安"); }, 10000);
        return *window;
    }
    TextLabel *label(const char *name) const {
        return window->findChild<TextLabel *>(QLatin1String(name));
    }
    // The notifications received with the summary, once everything sent before has arrived.
    QStringList said(const QString &summary) {
        window->PushGrowl(QStringLiteral("marker"), QString());
        const qsizetype markers =
            std::count_if(service.received.begin(), service.received.end(),
                          [](const auto &n) { return n.summary == u"marker"; });
        const bool flushed = QTest::qWaitFor(
            [&] {
                return std::count_if(service.received.begin(), service.received.end(),
                                     [](const auto &n) { return n.summary == u"marker"; }) >
                       markers;
            },
            5000);
        // A service that received nothing would pass any test of silence.
        QStringList bodies;
        if (!flushed)
            bodies << QStringLiteral("(the marker never arrived)");
        for (const auto &notification : std::as_const(service.received))
            if (notification.summary == summary)
                bodies << notification.body;
        return bodies;
    }

    test::PrivateBus bus;
    test::FakeNotificationService service;
    LocalServer server;
    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
    bool started = false;
};

const QList<std::pair<QString, QString>> kMarketPlan{
    {QStringLiteral("plan"), QStringLiteral("market")},
    {QStringLiteral("planloss"), QStringLiteral("6.9")},
    {QStringLiteral("planadder"), QStringLiteral("0")},
    {QStringLiteral("plantax"), QStringLiteral("10")},
    {QStringLiteral("planother"), QStringLiteral("15.28")},
    {QStringLiteral("plansurcharge"), QStringLiteral("4.18")}};

const QString kMarketLine =
    QStringLiteral("市場価格：現在 21.00円（16:30〜17:00）明日 最安 0.01円（9:30〜13:00）"
                   "最高 50.00円（20:00〜20:30）");
const QString kTokyoSummary = QStringLiteral("単価のお知らせ（東京エリア）");

} // namespace

using Settings = QList<std::pair<QString, QString>>;
Q_DECLARE_METATYPE(Settings)

class TestPlanLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!test::PrivateBus().address().isEmpty(), "no dbus-daemon"); }

    // The user's line right under the market's, in the panel's one font, never cut; the panel
    // grows for it and everything under it moves down. Without a plan nothing changes.
    void lineUnderThePrice_data() {
        QTest::addColumn<Settings>("settings");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<int>("panelHeight");
        // The market's line takes two rows of 18 pixels: 28 + 3 × 20 + 36 + 4.
        QTest::newRow("no plan") << Settings{} << QString() << QString() << 128;
        QTest::newRow("market-linked")
            << kMarketPlan
            << QStringLiteral("あなたの単価：現在 44.27円（16:30〜17:00）明日 最安 19.47円"
                              "（9:30〜13:00）最高 78.53円（20:00〜20:30）")
            << QStringLiteral("明日いちばん安い3時間（あなたの単価）：9:30〜12:30（平均 19.47円）\n"
                              "単価 ＝ (エリアプライス ÷ (1 − 6.9%) ＋ 0.00円) × 1.10"
                              "（0.01円未満切り捨て）＋ 15.28円 ＋ 再エネ賦課金 4.18円")
            << 164; // and the user's two rows more
        QTest::newRow("time of use")
            << Settings{{QStringLiteral("plan"), QStringLiteral("tou")},
                        {QStringLiteral("planbands"),
                         QStringLiteral("1:00-6:00=28.85;6:00-1:00=35.76")}}
            << QStringLiteral("あなたの単価：現在 35.76円（6:00〜1:00）次は 1:00から 28.85円")
            << QStringLiteral("明日いちばん安い3時間（あなたの単価）：1:00〜4:00（平均 28.85円）\n"
                              "時間帯別：1:00〜6:00 28.85円、6:00〜1:00 35.76円")
            << 148;
    }
    void lineUnderThePrice() {
        QFETCH(Settings, settings);
        QFETCH(QString, line);
        QFETCH(QString, tip);
        QFETCH(int, panelHeight);
        PlanSetup setup(settings);
        Window1 &window = setup.start();
        TextLabel *price = setup.label("StaticTextA4");
        TextLabel *own = setup.label("StaticTextA5");
        QVERIFY(own);
        QCOMPARE(price->text(), kMarketLine);
        QCOMPARE(own->text(), line);
        QCOMPARE(own->toolTip(), tip);
        QCOMPARE(own->isVisibleTo(&window), !line.isEmpty());
        auto *panel = window.findChild<QWidget *>(QStringLiteral("Rectangle1"));
        QCOMPARE(panel->height(), panelHeight);
        // The tray's lines: the user's right after the market's.
        const QStringList tray = window.priceAndSunLines(setup.env.clock.at);
        QCOMPARE(tray.value(0), kMarketLine);
        QCOMPARE(tray.value(1),
                 line.isEmpty()
                     ? QStringLiteral("明日いちばん安い3時間：9:30〜12:30（平均 0.01円）")
                     : line);
        if (line.isEmpty())
            return;
        // As large as the market's line, under it, inside the panel, in all its rows.
        QCOMPARE(own->font(), price->font());
        QCOMPARE(own->y(), price->geometry().bottom() + 1);
        QVERIFY(own->geometry().bottom() <= panel->geometry().bottom());
        QVERIFY(QFontMetrics(own->font())
                    .boundingRect(QRect(0, 0, own->width(), 1000), Qt::TextWordWrap, own->text())
                    .height() <= own->height());
        // The window still fits a 1024 × 768 screen with its title bar.
        QVERIFY(window.frameGeometry().height() <= 740);
    }

    // A crossing of the user's line is said once: not again at the next refresh, after a change
    // of area and back, or after a restart the same day (the state is read back).
    void crossingSaidOnce() {
        PlanSetup setup(kMarketPlan + Settings{{own::kNoticeAbove, QStringLiteral("44")}});
        QVERIFY(setup.started);
        Window1 &window = setup.start();
        const QStringList once{
            QStringLiteral("単価 44.27円（16:30〜17:00）：設定した 44円 を上回りました")};
        QCOMPARE(setup.said(kTokyoSummary), once);
        const QString tokyoState = QStringLiteral("tokyo 2026-04-18 0:-1 1:33 0:-1 0");
        QCOMPARE(readOwnSetting(setup.env.prefDir.path(), own::kThresholdState), tokyoState);
        window.LoadTOKYO();
        QCOMPARE(setup.said(kTokyoSummary), once);
        QVERIFY(window.setArea(QStringLiteral("kyushu")));
        window.LoadTOKYO();
        QVERIFY(window.setArea(QStringLiteral("tokyo")));
        window.LoadTOKYO();
        QCOMPARE(setup.said(kTokyoSummary), once);
        const QString kept = readOwnSetting(setup.env.prefDir.path(), own::kThresholdState);
        QVERIFY2(kept.startsWith(u"kyushu 2026-04-18 ") && kept.endsWith(u';' + tokyoState),
                 qPrintable(kept));
        setup.window.reset();
        setup.env.clock.at = japan(2026, 4, 18, 16, 50);
        setup.start();
        QCOMPARE(setup.said(kTokyoSummary), once);
    }

    // Notifications switched off: nothing is said, and nothing waits to be said once they are
    // back on.
    void nothingWhileNotificationsAreOff() {
        PlanSetup setup(kMarketPlan + Settings{{own::kNoticeAbove, QStringLiteral("44")}});
        QVERIFY(setup.started);
        Window1 &window = setup.start(QStringLiteral("<growlon>0</growlon>") + kPrefText);
        QCOMPARE(setup.said(kTokyoSummary), QStringList());
        window.preferenceSlots()[2] = QStringLiteral("1");
        window.LoadTOKYO();
        QCOMPARE(setup.said(kTokyoSummary), QStringList());
    }
};

QTEST_MAIN(TestPlanLine)
#include "tst_plan_line.moc"
