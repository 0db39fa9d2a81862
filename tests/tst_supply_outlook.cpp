// The supply outlook through the whole controller: a real demand file and a wide-area reserve
// download on a local server, the outlook panel, the tray's lines, the order and pace of the
// reserve download, and the supply alerts as the notification service receives them.
#include "core/Areas.h"
#include "core/OwnSettings.h"
#include "menubar/MyCocoaMBS.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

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

// All of a label's text in its box, in the rows the label breaks it into.
bool wholeInItsBox(const TextLabel *label) {
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, label->width(), 1000),
                          label->wordWrap() ? Qt::TextWordWrap : 0, label->QLabel::text());
    return needed.width() <= label->width() && needed.height() <= label->height();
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
            QStringLiteral("本日：使用率ピーク 90%（5:00〜6:00）予備率 11%（やや厳しい）"),
            QStringLiteral("明日：まだ発表されていません"),
            QStringLiteral("広域予備率：本日最小 7.80%（16:30〜17:00）明日最小 "
                           "2.81%（17:30〜18:00）警報の水準"),
        };
        QCOMPARE((QStringList{session.text("StaticTextA1"), session.text("StaticTextA2"),
                              session.text("StaticTextA3")}),
                 lines);
        // Every line is whole inside its label (the reserve line of two days is the longest).
        for (const char *name : {"StaticTextA1", "StaticTextA2", "StaticTextA3"})
            QVERIFY2(wholeInItsBox(session.window->findChild<TextLabel *>(name)), name);
        // The dots name their level to a screen reader and in their tooltip; the panel says
        // which reserve is which.
        QStringList levels;
        for (const char *name : {"Canvas3", "Canvas4", "Canvas5"}) {
            auto *icon = session.window->findChild<QWidget *>(name);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(icon);
            QVERIFY(accessible);
            levels << accessible->text(QAccessible::Name) + u'|' + icon->toolTip();
        }
        QCOMPARE(levels,
                 (QStringList{"やや厳しい|やや厳しい", "不明|不明", "警報の水準|警報の水準"}));
        const QString explanation = session.window->StaticTextA3->toolTip();
        QVERIFY2(explanation.startsWith(QStringLiteral("広域予備率は、エリアが属する広域ブロック"
                                                       "全体の予備率で")),
                 qPrintable(explanation));
        QVERIFY(explanation.contains(QStringLiteral("予備率は、電力会社が発表する")));
        QVERIFY(session.text("StaticText4").contains(QStringLiteral("電力広域的運営推進機関")));
        QVERIFY(!session.text("StaticText4").contains(QStringLiteral("東京電力に")));
        // The tray's icon carries the mark of the standing alert, the collapsed window its line.
        QTRY_COMPARE(session.window->emenu->mark(), QColor(0xD6, 0x1F, 0x1F));
        QTRY_COMPARE(session.window->emenu->trayIcon()
                         ->icon()
                         .pixmap(QSize(32, 32))
                         .toImage()
                         .pixelColor(21, 12),
                     QColor(0xD6, 0x1F, 0x1F));
        auto *content = session.window->findChild<QWidget *>(QStringLiteral("content"));
        QVERIFY(!session.window->StaticTextAlert->isVisible());
        session.window->show();
        session.window->PushButton3->click();
        QCOMPARE(content->height(), 167);
        QVERIFY(session.window->StaticTextAlert->isVisible());
        QCOMPARE(session.text("StaticTextAlert"), QStringLiteral("需給警告：警報の水準（明日）"));
        session.window->PushButton3->click();
        // The figure panel holds the mix's two lines, the outlook panel the reserve line's
        // second row.
        QCOMPARE(content->height(), 520);
        QVERIFY(!session.window->StaticTextAlert->isVisible());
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

        // A restart on the same day repeats nothing: the next notice to arrive is the easing
        // below (the service receives them in the order they were sent).
        session.start();
        QCOMPARE(session.text("StaticTextA3"), lines[2]);

        // Once the margin is clear of the line, one notice that it has eased.
        session.server.serve(kReservePath, reserveFile("7.80", "6.00"));
        session.window->PushButton4->click();
        QTRY_COMPARE(summaries(),
                     (QStringList{"需給警告：警報の水準（明日）", "需給警告の解除（明日）"}));
        QCOMPARE(m_service->received.last().body,
                 QStringLiteral("広域予備率 6.00%（17:30〜18:00・東京）"));
        QTRY_COMPARE(session.window->emenu->mark(), QColor());
        session.window->PushButton3->click();
        QCOMPARE(session.window->findChild<QWidget *>(QStringLiteral("content"))->height(), 145);
        QCOMPARE(session.text("StaticTextAlert"), QString());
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
        // The outage server does not answer this schedule: the panel says so.
        QCOMPARE(session.text("StaticText3"),
                 QStringLiteral("【停電予定情報】取得できませんでした。"));
        // The tray's tooltip carries the outlook for the 2011 file as well.
        QVERIFY(session.window->emenu->trayIcon()->toolTip().contains(
            QStringLiteral("広域予備率：本日最小 7.80%（16:30〜17:00）")));

        session.env.clock.at = japan(2026, 2, 5, 16, 10);
        session.window->Timer1_Action();
        QCOMPARE(session.reserveRequests(), 1);
        session.window->PushButton4->click();
        QCOMPARE(session.reserveRequests(), 2);
        // Due again 30 minutes after the last one, not a minute later.
        session.env.clock.at = japan(2026, 2, 5, 16, 39);
        session.window->Timer1_Action();
        QCOMPARE(session.reserveRequests(), 2);
        session.env.clock.at = japan(2026, 2, 5, 16, 40);
        session.window->Timer1_Action();
        QCOMPARE(session.reserveRequests(), 3);
    }

    // A slow reserve reply holds back neither the check time nor 「手動更新」: the press is
    // honoured once the refresh ends, with a reserve download of its own.
    void slowReserve() {
        Session session(m_bus->address());
        session.server.serveDelayed(kReservePath, reserveFile("7.80", "9.00"), 1000);
        QString checkWhileWaiting;
        connect(&session.server, &LocalServer::requestReceived, &session.server,
                [&](const LocalServer::Request &request) {
                    if (!request.path.startsWith(u"/kks-web-public/") ||
                        !checkWhileWaiting.isEmpty())
                        return;
                    QTimer::singleShot(0, &session.server, [&] {
                        checkWhileWaiting = session.text("StaticTextPush");
                        session.window->PushButton4->click();
                    });
                });
        session.start();
        QCOMPARE(checkWhileWaiting, QStringLiteral("15:45:00 最終確認"));
        QVERIFY(session.text("StaticTextA3").contains(QStringLiteral("7.80%")));
        QTRY_COMPARE(session.reserveRequests(), 2);
        QTRY_VERIFY(!session.window->isRefreshing());
    }

    // The reserve download has its own deadline; a reply past it, or one far larger than the
    // table can be, is a failed download.
    void reserveDeadlineAndSize() {
        {
            Session session(m_bus->address());
            session.env.services.reserveDeadlineMs = 300;
            session.server.serveDelayed(kReservePath, reserveFile("7.80", "9.00"), 1500);
            session.start();
            QCOMPARE(session.text("StaticTextA3"), QStringLiteral("広域予備率：取得できません"));
        }
        Session session(m_bus->address());
        session.server.serve(kReservePath,
                             reserveFile("7.80", "9.00") + QByteArray(5 * 1024 * 1024, '\n'));
        session.start();
        QCOMPARE(session.text("StaticTextA3"), QStringLiteral("広域予備率：取得できません"));
    }

    // The announced alerts belong to their area: a state kept for another area is not used, and
    // another area's day starts afresh.
    void alertsOfTheirArea() {
        Session session(m_bus->address());
        const QString folder = session.env.prefDir.path();
        QVERIFY(writeOwnSetting(folder, own::kAlertsAnnounced,
                                QStringLiteral("2026-02-05 0 0 3 2 kyushu")));
        session.server.serve(kReservePath, reserveFile("7.80", "2.81"));
        session.start();
        QTRY_COMPARE(summaries(), QStringList{"需給警告：警報の水準（明日）"});
        QCOMPARE(readOwnSetting(folder, own::kAlertsAnnounced),
                 QStringLiteral("2026-02-05 0 0 3 2 tokyo"));

        QVERIFY(session.window->setArea(QStringLiteral("tohoku")));
        session.window->refreshNow();
        QTRY_COMPARE(summaries(),
                     (QStringList{"需給警告：警報の水準（明日）", "需給警告：警報の水準（明日）"}));
        QCOMPARE(m_service->received.last().body,
                 QStringLiteral("広域予備率 2.81%（17:30〜18:00・東北）"));
        QCOMPARE(readOwnSetting(folder, own::kAlertsAnnounced),
                 QStringLiteral("2026-02-05 0 0 3 2 tohoku"));
    }

    // The panel's lines at their longest (the reserve line of two days, the price line with
    // tomorrow's cheapest and dearest bands) keep the panel's one font, each whole inside the
    // panel's border; the panel grows for them and nothing under it is covered.
    void panelLinesKeepOneSize() {
        Session session(m_bus->address());
        session.env.services.endpoints.priceBase = session.server.baseUrl();
        session.server.serve(kReservePath, reserveFile("7.80", "2.81"));
        session.server.serve(
            QStringLiteral("/js/csv_read.php?dir=spot_summary&file=spot_summary_2025.csv"),
            test::samplePriceFile(QDate(2026, 2, 5)));
        session.start();
        Window1 &window = *session.window;
        window.show();
        QTRY_VERIFY(session.text("StaticTextA4").startsWith(u"市場価格：現在"));
        QApplication::processEvents();
        auto *panel = window.findChild<QWidget *>(QStringLiteral("Rectangle1"));
        const QRect inside = panel->geometry().adjusted(1, 1, -1, -1);
        QList<int> pixels;
        for (const char *name :
             {"StaticText3", "StaticTextA1", "StaticTextA2", "StaticTextA3", "StaticTextA4"}) {
            auto *label = window.findChild<TextLabel *>(QLatin1String(name));
            pixels << QFontInfo(label->font()).pixelSize();
            QVERIFY2(inside.contains(label->geometry()), name);
            QVERIFY2(wholeInItsBox(label), name);
        }
        QCOMPARE(pixels, QList<int>(5, pixels.first()));
        QVERIFY(panel->geometry().bottom() < window.findChild<QWidget *>("StaticText4")->y());
        QVERIFY(window.centralWidget()->height() <= 768 - 40);
    }

    // A file left behind on another day: the sun's highest in the tooltips names that day.
    void sunOfAFileLeftBehindNamesItsDay() {
        Session session(m_bus->address());
        session.env.clock.at = japan(2026, 2, 6, 10, 0);
        session.start();
        QVERIFY(session.text("TepcoMessage").contains(u"から更新されていません。"));
        const QString highest = QStringLiteral("2月5日の太陽光の最高 34%（12:10）");
        auto *sun = session.window->findChild<TextLabel *>(QStringLiteral("StaticTextSun"));
        QCOMPARE(sun->toolTip(), highest);
        QTRY_VERIFY2(session.window->emenu->trayIcon()->toolTip().endsWith(u'\n' + highest),
                     qPrintable(session.window->emenu->trayIcon()->toolTip()));
    }

    // At Japan's midnight one timer moves the panel, the tray and the alert rule to the new day
    // with what is known of it: yesterday's file's tomorrow and the download's second day.
    void midnight() {
        Session session(m_bus->address());
        session.env.clock.at = japan(2026, 2, 5, 23, 50);
        session.server.serve(kReservePath, reserveFile("7.80", "2.81"));
        session.start();
        QCOMPARE(session.text("StaticTextA1"),
                 QStringLiteral("本日：使用率ピーク 90%（5:00〜6:00）予備率 11%（やや厳しい）"));
        QCOMPARE(session.text("StaticTextA3"),
                 QStringLiteral("広域予備率：本日最小 12.00%（23:30〜24:00）明日最小 2.81%"
                                "（17:30〜18:00）警報の水準"));
        QTRY_COMPARE(summaries(), QStringList{"需給警告：警報の水準（明日）"});
        auto *sun = session.window->findChild<TextLabel *>(QStringLiteral("StaticTextSun"));
        QCOMPARE(sun->text(), QStringLiteral("太陽光 10%（15:40・需要に対する割合）"));
        QCOMPARE(sun->toolTip(), QStringLiteral("今日の太陽光の最高 34%（12:10）"));
        auto *timer = session.window->findChild<QTimer *>(QStringLiteral("MidnightTimer"));
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 10 * 60 * 1000);

        session.env.clock.at = japan(2026, 2, 6, 0, 0);
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        const QStringList lines{
            QStringLiteral("本日：まだ発表されていません"),
            QStringLiteral("明日：まだ発表されていません"),
            QStringLiteral("広域予備率：本日最小 2.81%（17:30〜18:00）警報の水準")};
        QCOMPARE((QStringList{session.text("StaticTextA1"), session.text("StaticTextA2"),
                              session.text("StaticTextA3")}),
                 lines);
        QVERIFY(session.window->emenu->trayIcon()->toolTip().contains(lines.join(u'\n')));
        // Yesterday's sun is not passed off as today's.
        QVERIFY(!sun->isVisibleTo(session.window.get()));
        QVERIFY(!session.window->emenu->trayIcon()->toolTip().contains(u"太陽光"));
        QTRY_COMPARE(summaries(),
                     (QStringList{"需給警告：警報の水準（明日）", "需給警告：警報の水準（本日）"}));
        QCOMPARE(timer->interval(), 24 * 60 * 60 * 1000);
        QCOMPARE(session.reserveRequests(), 1);
        // The first refresh of the new day asks for the new days' margins at once.
        session.env.clock.at = japan(2026, 2, 6, 0, 5);
        session.window->Timer1_Action();
        QCOMPARE(session.reserveRequests(), 2);
    }

    // Another area starts without the outlook of the previous area's file, even when its own
    // file cannot be had.
    void anotherArea() {
        Session session(m_bus->address());
        session.server.serve(kReservePath, reserveFile("7.80", "9.00"));
        session.start(QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>"));
        QCOMPARE(session.text("StaticTextA1"),
                 QStringLiteral("本日：使用率ピーク 90%（5:00〜6:00）予備率 11%（やや厳しい）"));
        QVERIFY(session.window->setArea(QStringLiteral("hokkaido")));
        session.window->refreshNow();
        QCOMPARE(session.text("StaticTextPer"), QStringLiteral("Error"));
        QCOMPARE(session.text("StaticText3"), QStringLiteral("【需給の見通し（北海道エリア）】"));
        // Its file failed: the day is not to be had, which is not "not yet published".
        QCOMPARE(session.text("StaticTextA1"), QStringLiteral("本日：取得できません"));
        QCOMPARE(session.text("StaticTextA2"), QStringLiteral("明日：取得できません"));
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
