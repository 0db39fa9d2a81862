// The supply outlook through the whole controller: a real demand file and a wide-area reserve
// download on a local server, the outlook panel, the tray's lines, the order and pace of the
// reserve download, and the supply alerts as the notification service receives them.
#include "core/Areas.h"
#include "menubar/MyCocoaMBS.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace kapparo;
using kapparo::test::fixtureBytes;
using kapparo::test::japan;
using kapparo::test::LocalServer;

namespace {

const QString kReservePath =
    QStringLiteral("/kks-web-public/download/downloadCsv?jhSybt=02&tgtYmdFrom=2026%2F02%2F05"
                   "&tgtYmdTo=2026%2F02%2F06");

// A reserve download for 2026/2/5 and 2/6 as the organisation writes it: 12 % in every half
// hour of both days except today's 16:30〜17:00 and tomorrow's 17:30〜18:00.
QByteArray reserveFile(const QString &todayLow, const QString &tomorrowLow) {
    QByteArray csv = "\xEF\xBB\xBF\"2026/02/05 15:30 UPDATE\"\r\n"
                     "\"対象年月日\",\"時刻\",\"ブロックNo\",\"エリア名\",\"広域ブロック需要(MW)\","
                     "\"広域ブロック供給力(MW)\",\"広域ブロック予備力(MW)\",\"広域予備率(%)\","
                     "\"広域使用率(%)\",\"エリア需要(MW)\",\"エリア供給力(MW)\","
                     "\"エリア予備力(MW)\"\r\n";
    for (const char *day : {"2026/02/05", "2026/02/06"}) {
        for (int i = 1; i <= 48; ++i) {
            const QString end = QStringLiteral("%1:%2")
                                    .arg(i / 2, 2, 10, QLatin1Char('0'))
                                    .arg(i % 2 ? 30 : 0, 2, 10, QLatin1Char('0'));
            QString margin = QStringLiteral("12.00");
            if (qstrcmp(day, "2026/02/05") == 0 && end == u"17:00")
                margin = todayLow;
            if (qstrcmp(day, "2026/02/06") == 0 && end == u"18:00")
                margin = tomorrowLow;
            for (const char *area : {"東北", "東京"}) {
                csv += QStringLiteral("\"%1\",\"%2\",\"2\",\"%3\",\"50000\",\"56000\",\"6000\","
                                      "\"%4\",\"88.00\",\"34906\",\"40360\",\"5454\"\r\n")
                           .arg(QLatin1String(day), end, QString::fromUtf8(area), margin)
                           .toUtf8();
            }
        }
    }
    return csv;
}

// A started controller for Tokyo's area of today's layout (or tokyo2011), its files and the
// reserve download on a local server, notifications to a service on a private bus.
struct Session {
    Session(const QString &busAddress, const QString &area = QStringLiteral("tokyo")) {
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.outageBase = server.baseUrl();
        env.services.endpoints.areaBase = server.baseUrl();
        env.services.endpoints.reserveBase = server.baseUrl();
        env.services.notificationBus = busAddress;
        env.services.trayAvailable = [] { return true; };
        env.clock.at = japan(2026, 2, 5, 15, 45);
        QVERIFY(saveAreaKey(env.prefDir.path(), area));
        const QByteArray tokyo =
            fixtureBytes(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv"));
        server.serve(QStringLiteral("/forecast/html/images/juyo-d1-j.csv"), tokyo);
        server.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"), tokyo);
    }
    void start(const QString &preftext =
                   QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>")) {
        window = std::make_unique<Window1>(env.services, preftext);
        window->StartABC();
    }
    QString text(const char *name) const {
        auto *label = window->findChild<TextLabel *>(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }
    int reserveRequests() const {
        int count = 0;
        for (const auto &request : server.requests())
            count += request.path.startsWith(u"/kks-web-public/");
        return count;
    }

    LocalServer server;
    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
};

} // namespace

class TestSupplyOutlook : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PrivateBus> m_bus;
    std::unique_ptr<test::FakeNotificationService> m_service;

    QStringList summaries() const {
        QStringList list;
        for (const auto &n : m_service->received)
            list << n.summary;
        return list;
    }

private slots:
    void initTestCase() {
        m_bus = std::make_unique<test::PrivateBus>();
        QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
    }
    void init() {
        m_service = std::make_unique<test::FakeNotificationService>(m_bus->address());
        QVERIFY(m_service->start());
    }
    void cleanup() { m_service.reset(); }

    // Today's area: the panel holds the outlook, the tray repeats it, and tomorrow's margin under
    // 3 % is announced once, as critical, and not again after a restart.
    void panelTrayAndAlert() {
        Session session(m_bus->address());
        session.server.serve(kReservePath, reserveFile("7.80", "2.81"), 200,
                             {{"Content-Type", "application/csv"}});
        session.start();

        QCOMPARE(session.text("StaticText3"), QStringLiteral("【需給の見通し（東京エリア）】"));
        const QStringList lines{
            QStringLiteral("本日：使用率ピーク 90%（5:00〜6:00）予備率 11%"),
            QStringLiteral("明日：まだ発表されていません"),
            QStringLiteral(
                "広域予備率：本日最小 7.80%（16:30〜17:00）明日最小 2.81%（17:30〜18:00）"),
        };
        QCOMPARE((QStringList{session.text("StaticTextA1"), session.text("StaticTextA2"),
                              session.text("StaticTextA3")}),
                 lines);
        // Every line is whole inside its label (the reserve line of two days is the longest).
        for (const char *name : {"StaticTextA1", "StaticTextA2", "StaticTextA3"}) {
            auto *label = session.window->findChild<TextLabel *>(name);
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                     name);
        }
        QVERIFY(session.text("StaticText4").contains(QStringLiteral("電力広域的運営推進機関")));
        QVERIFY(!session.text("StaticText4").contains(QStringLiteral("東京電力に")));
        // Then the market price (none served here) and the sun's share of the file.
        QCOMPARE(
            session.window->emenu->trayIcon()->toolTip(),
            QStringLiteral("87% 東京エリア\n") + lines.join(u'\n') +
                QStringLiteral("\n市場価格：取得できません\n太陽光 10%（15:40・需要に対する割合）\n"
                               "今日の太陽光の最高 34%（12:10）"));
        QCOMPARE(session.text("StaticTextSun"), "太陽光 10%（15:40・需要に対する割合）");

        QTRY_COMPARE(summaries(), QStringList{"需給警告：警報の水準（明日）"});
        const test::ReceivedNotification alert = m_service->received.first();
        QCOMPARE(alert.body, QStringLiteral("広域予備率 2.81%（17:30〜18:00・東京）"));
        QCOMPARE(alert.hints.value("urgency").toInt(), 2);
        QCOMPARE(alert.expireTimeout, 0);
        QCOMPARE(alert.appName, QStringLiteral("Kapparo for Mac"));

        // A restart on the same day repeats nothing.
        session.start();
        QCOMPARE(session.text("StaticTextA3"), lines[2]);
        QTest::qWait(300);
        QCOMPARE(summaries(), QStringList{"需給警告：警報の水準（明日）"});

        // Once the margin is clear of the line, one notice that it has eased.
        session.server.serve(kReservePath, reserveFile("7.80", "6.00"));
        session.window->PushButton4->click();
        QTRY_COMPARE(summaries(),
                     (QStringList{"需給警告：警報の水準（明日）", "需給警告の解除（明日）"}));
        QCOMPARE(m_service->received.last().body,
                 QStringLiteral("広域予備率 6.00%（17:30〜18:00・東京）"));
    }

    // The reserve download comes after the documented downloads, at most every 30 minutes but
    // at once on 「手動更新」; tokyo2011 keeps its outage panel.
    void orderAndPace() {
        Session session(m_bus->address(), kLegacyAreaKey);
        session.server.serve(kReservePath, reserveFile("7.80", "9.00"));
        session.start(QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>"));
        QStringList order;
        for (const auto &request : session.server.requests()) {
            if (request.method == "GET")
                order << request.path.section(u'?', 0, 0);
        }
        QCOMPARE(order, (QStringList{"/v1.01/TGL/", "/forecast/html/images/juyo-j.csv",
                                     "/kks-web-public/download/downloadCsv"}));
        QCOMPARE(
            session.text("StaticText4"),
            QStringLiteral("※停電情報は正確さを保証できません。直接、東京電力にご確認下さい。"));
        QVERIFY(session.text("StaticText3").startsWith(QStringLiteral("停電情報")) ||
                session.text("StaticText3").contains(QStringLiteral("停電")));
        // The tray's tooltip carries the outlook for the 2011 file as well.
        QVERIFY(session.window->emenu->trayIcon()->toolTip().contains(
            QStringLiteral("広域予備率：本日最小 7.80%（16:30〜17:00）")));

        session.env.clock.at = japan(2026, 2, 5, 16, 10);
        session.window->Timer1_Action();
        QCOMPARE(session.reserveRequests(), 1);
        session.window->PushButton4->click();
        QCOMPARE(session.reserveRequests(), 2);
        session.env.clock.at = japan(2026, 2, 5, 16, 41);
        session.window->Timer1_Action();
        QCOMPARE(session.reserveRequests(), 3);
    }

    // Another area starts without the outlook of the previous area's file, even when its own
    // file cannot be had.
    void anotherArea() {
        Session session(m_bus->address());
        session.server.serve(kReservePath, reserveFile("7.80", "9.00"));
        session.start(QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>"));
        QCOMPARE(session.text("StaticTextA1"),
                 QStringLiteral("本日：使用率ピーク 90%（5:00〜6:00）予備率 11%"));
        QVERIFY(session.window->setArea(QStringLiteral("hokkaido")));
        session.window->refreshNow();
        QCOMPARE(session.text("StaticTextPer"), QStringLiteral("Error"));
        QCOMPARE(session.text("StaticText3"), QStringLiteral("【需給の見通し（北海道エリア）】"));
        QCOMPARE(session.text("StaticTextA1"), QStringLiteral("本日：まだ発表されていません"));
        // The download lists no 北海道.
        QCOMPARE(session.text("StaticTextA3"), QStringLiteral("広域予備率：取得できません"));
    }

    // A download that is no table, or another day's, leaves nothing of an earlier one on screen.
    void unavailableReserve_data() {
        QTest::addColumn<QByteArray>("second"); // empty: the server answers 404
        QTest::newRow("404") << QByteArray();
        QTest::newRow("HTML page") << QByteArray("<html><body>データがありません</body></html>");
        QTest::newRow("another day")
            << reserveFile("7.80", "2.81").replace("2026/02/05", "2026/02/01");
    }
    void unavailableReserve() {
        QFETCH(QByteArray, second);
        Session session(m_bus->address());
        session.server.serve(kReservePath, reserveFile("7.80", "9.00"));
        session.start(QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>"));
        QVERIFY(session.text("StaticTextA3").contains(QStringLiteral("7.80%")));
        if (second.isEmpty())
            session.server.notFound(kReservePath);
        else
            session.server.serve(kReservePath, second);
        session.window->PushButton4->click();
        QCOMPARE(session.text("StaticTextA3"), QStringLiteral("広域予備率：取得できません"));
    }
};

QTEST_MAIN(TestSupplyOutlook)
#include "tst_supply_outlook.moc"
