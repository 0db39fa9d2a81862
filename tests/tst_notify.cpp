/*
 * Tests the desktop notifications end to end: LoadGrowl's start-up check against a notification
 * service on a private D-Bus, the message PushGrowl posts as a fake service receives it, and the
 * refresh loop that posts one notification per new demand row. Fixture builds a Window1 with the
 * switch and mode put straight into PrefSet slots 2 and 3, while Application passes preference
 * text and serves the demand file from a LocalServer set as the forecast base. initTestCase sets
 * up two buses shared by all tests. One has no service until a test starts a
 * FakeNotificationService; the other can start a stand-alone fake that writes each notification as
 * a JSON line. Messages shown to the user are read from env.messages.shown.
 */
#include "notify/MyGrowlMBS.h"
#include "prefs/PrefSlots.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "ui/Window1.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kapparo;
using test::FakeNotificationService;
using test::LocalServer;
using test::PrivateBus;

namespace {

// Expected when a bus answers but no notification service is on it: the "no service" rows and
// launchedAfterStartup.
const QString kNotInstalled = QStringLiteral("Growl (https://www.freedesktop.org/)"
                                             "がインストールされていないため、Growlは無効です。");
// Expected when no bus can be reached at all, as with test::absentBusAddress().
const QString kNoFramework =
    QStringLiteral("「Growl.framework」が見つかりませんでしたので、Growl通知は作動しません。");
// Shown each time the service appears after start-up; launchedAfterStartup sees it twice after a
// stop and a new start.
const QString kLaunched = QStringLiteral("Growl was launched as I got an event.");

// 3000 of 4000 is 75.00 %; kDescription breaks lines with CR, and kBody is the same text as the
// service must receive it, with LF.
const QString kTitle = QStringLiteral("14:00の情報：75.00% 使用");
const QString kDescription = QStringLiteral("　使用電気量：3000万kW\r最大供給見込：4000万kW");
const QString kBody = QStringLiteral("　使用電気量：3000万kW\n最大供給見込：4000万kW");

// A window with its notification preferences set, ready for LoadGrowl.
struct Fixture {
    // fillSlots runs before slots 2 and 3 are set, so those two assignments are not overwritten.
    explicit Fixture(const QString &bus, const QString &growlon = QStringLiteral("1"),
                     const QString &growlmode = QStringLiteral("2")) {
        env.services.notificationBus = bus;
        window = std::make_unique<Window1>(env.services, QString());
        fillSlots(window->PrefSet, {});
        window->PrefSet[2] = growlon;
        window->PrefSet[3] = growlmode;
    }
    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
};

const QString kDemandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");

// A day's demand file whose latest five-minute figure is `demand` at `time` (the tables
// begin after line 7); without a time no figure is published yet.
QByteArray fiveMinuteFile(const QString &time, int demand) {
    // Every row carries this date; the hourly table from wholeHours2011 is built on it too.
    const QString date = QStringLiteral("2011/7/1");
    // Figures from 0:00 on; none at all without a time.
    QStringList figures;
    const QTime last = QTime::fromString(time, QStringLiteral("H:mm"));
    // Rows every 300 s from 0:00 up to but not including the given time, all at 2900; "13:00"
    // gives 156 rows (0:00 to 12:55). An empty time is an invalid QTime, so no rows at all.
    for (QTime at(0, 0); last.isValid() && at < last; at = at.addSecs(300))
        figures << date + at.toString(QStringLiteral(",H:mm,2900"));
    if (last.isValid())
        figures << QStringLiteral("2011/7/1,%1,%2").arg(time).arg(demand);
    // The third line gives the 4000 that appears as 最大供給見込 in the expected notifications.
    const QStringList lines =
        QStringList{
            QStringLiteral("2011/7/1 14:05 UPDATE"),
            QStringLiteral("ピーク時供給力(万kW),時間帯,供給力情報更新日,供給力情報更新時刻"),
            QStringLiteral("4000,14:00～15:00,7/1,8:30"),
            {},
            {},
            {},
            {},
            QStringLiteral("DATE,TIME,当日実績(万kW),予測値（万kW)")} +
        test::wholeHours2011(date) +
        QStringList{{}, QStringLiteral("DATE,TIME,当日実績（５分間隔値）(万kW)")} +
        test::wholeFiveMinutes2011(date, figures);
    // Encoded as Shift_JIS, with CR LF after every line including the last.
    return QStringEncoder("Shift_JIS")
        .encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// An unreadable file yields an empty array, which the caller's isEmpty check turns into a failure.
QByteArray fixture(const char *name) {
    QFile file(QStringLiteral(KAPPARO_FIXTURES_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The whole application against a local demand server and a notification service.
struct Application {
    // The preference text is parsed by Window1 itself, unlike Fixture, which writes PrefSet
    // directly.
    Application(const QString &bus, const QString &preftext) {
        env.services.notificationBus = bus;
        env.services.endpoints.forecastBase = server.baseUrl();
        window = std::make_unique<Window1>(env.services, preftext);
    }
    // Declared before window, so the server outlives the window on destruction.
    LocalServer server;
    test::TestEnvironment env;
    std::unique_ptr<Window1> window;
};

// Only the summaries, so a whole sequence and its order compare in one QCOMPARE.
QStringList summaries(const QList<test::ReceivedNotification> &notifications) {
    QStringList list;
    for (const auto &n : notifications)
        list << n.summary;
    return list;
}

} // namespace

class TestNotify : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PrivateBus> m_bus;           // no service unless a test starts one
    std::unique_ptr<PrivateBus> m_activationBus; // starts the stand-alone fake on demand
    // Path the on-demand fake appends to; it lies inside m_dir and goes away with it.
    QString m_activationLog;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_bus = std::make_unique<PrivateBus>();
        QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
        m_activationLog = m_dir.filePath(QStringLiteral("notifications.jsonl"));
        // A D-Bus service file claiming the notifications name; Exec starts the fake with the log
        // path as its only argument.
        const QByteArray serviceFile = "[D-BUS Service]\nName=org.freedesktop.Notifications\n"
                                       "Exec=" KAPPARO_FAKE_NOTIFICATION_SERVICE " " +
                                       m_activationLog.toUtf8() + "\n";
        m_activationBus = std::make_unique<PrivateBus>(
            QMap<QString, QByteArray>{{"org.freedesktop.Notifications.service", serviceFile}});
        QVERIFY(!m_activationBus->address().isEmpty());
    }
    // The activation bus goes first, then the plain one.
    void cleanupTestCase() {
        m_activationBus.reset();
        m_bus.reset();
    }

    // "bus" picks the address; "running" starts the fake on the plain bus; "message" is what must
    // be shown; "growlonAfter" is PrefSet[2] after LoadGrowl, turned to "0" in every row without a
    // reachable service.
    void loadGrowl_data() {
        QTest::addColumn<QString>("bus");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("growlon");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("growlonAfter");
        QTest::newRow("service runs, on") << "plain" << true << "1" << QString() << "1";
        QTest::newRow("service runs, off") << "plain" << true << "0" << QString() << "0";
        // Nothing runs, but the bus can start the fake, so LoadGrowl shows nothing and leaves the
        // switch on.
        QTest::newRow("service started on demand")
            << "activation" << false << "1" << QString() << "1";
        QTest::newRow("no service, on") << "plain" << false << "1" << kNotInstalled << "0";
        QTest::newRow("no service, off") << "plain" << false << "0" << kNotInstalled << "0";
        QTest::newRow("no bus, on") << "none" << false << "1" << kNoFramework << "0";
        QTest::newRow("no bus, off") << "none" << false << "0" << kNoFramework << "0";
    }
    void loadGrowl() {
        QFETCH(QString, bus);
        QFETCH(bool, running);
        QFETCH(QString, growlon);
        QFETCH(QString, message);
        QFETCH(QString, growlonAfter);
        const QString address = bus == u"plain"        ? m_bus->address()
                                : bus == u"activation" ? m_activationBus->address()
                                                       : test::absentBusAddress();
        // The fake is bound to the plain bus in every row and started only when "running" is true,
        // so the activation and none rows have nothing on it.
        FakeNotificationService service(m_bus->address());
        if (running)
            QVERIFY(service.start());
        Fixture f(address, growlon);
        f.window->LoadGrowl();
        QVERIFY(f.window->m);
        QCOMPARE(f.env.messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.window->PrefSet[2], growlonAfter);
    }

    void launchedAfterStartup() {
        Fixture f(m_bus->address());
        f.window->LoadGrowl();
        QCOMPARE(f.env.messages.shown, QStringList{kNotInstalled});
        FakeNotificationService service(m_bus->address());
        QVERIFY(service.start());
        // QTRY_COMPARE spins the event loop, which is what lets the window learn that the service
        // appeared.
        QTRY_COMPARE(f.env.messages.shown, (QStringList{kNotInstalled, kLaunched}));
        // It quits and comes back: launched again.
        service.stop();
        QVERIFY(service.start());
        QTRY_COMPARE(f.env.messages.shown, (QStringList{kNotInstalled, kLaunched, kLaunched}));
    }

    void pushGrowl_data() {
        QTest::addColumn<QString>("growlmode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("expireTimeout");
        // Only the mode exactly "1" gives expireTimeout 0; "2", "0", empty and " 1" all give -1.
        QTest::newRow("sticky") << "1" << kTitle << kDescription << false << kTitle << kBody << 0;
        QTest::newRow("mode 2") << "2" << kTitle << kDescription << false << kTitle << kBody << -1;
        QTest::newRow("mode 0") << "0" << kTitle << kDescription << false << kTitle << kBody << -1;
        QTest::newRow("mode empty")
            << "" << kTitle << kDescription << false << kTitle << kBody << -1;
        QTest::newRow("mode 1 with blank")
            << " 1" << kTitle << kDescription << false << kTitle << kBody << -1;
        // Empty title and description reach the service as empty summary and body.
        QTest::newRow("empty texts") << "1"
                                     << ""
                                     << "" << false << ""
                                     << "" << 0;
        // CR LF counts as one break and a lone CR as another, so "x\r\ny\rz" arrives as "x\ny\nz".
        QTest::newRow("CR LF is one break") << "2"
                                            << "a"
                                            << "x\r\ny\rz" << false << "a"
                                            << "x\ny\nz" << -1;
        // With body-markup advertised, the body is escaped (<, > and &) and the summary is left as
        // it is.
        QTest::newRow("markup server gets the text escaped") << "2"
                                                             << "<b>"
                                                             << "a<b>&c\rd" << true << "<b>"
                                                             << "a&lt;b&gt;&amp;c\nd" << -1;
        QTest::newRow("plain server gets the text as it is") << "2"
                                                             << "<b>"
                                                             << "a<b>&c" << false << "<b>"
                                                             << "a<b>&c" << -1;
    }
    void pushGrowl() {
        QFETCH(QString, growlmode);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(bool, markup);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QFETCH(int, expireTimeout);
        // "body" is advertised in every row; "body-markup" only where the row asks for it.
        QStringList capabilities{QStringLiteral("body")};
        if (markup)
            capabilities << QStringLiteral("body-markup");
        FakeNotificationService service(m_bus->address(), capabilities);
        QVERIFY(service.start());
        Fixture f(m_bus->address(), QStringLiteral("1"), growlmode);
        f.window->LoadGrowl();

        f.window->PushGrowl(title, description);
        QTRY_COMPARE(service.received.size(), 1);
        const test::ReceivedNotification &n = service.received.first();
        QCOMPARE(n.appName, QStringLiteral("Kapparo for Mac"));
        // A fresh notification each time: it replaces none, with no icon and no actions.
        QCOMPARE(n.replacesId, 0u);
        QCOMPARE(n.appIcon, QString());
        QCOMPARE(n.summary, summary);
        QCOMPARE(n.body, body);
        QCOMPARE(n.actions, QStringList());
        QCOMPARE(n.expireTimeout, expireTimeout);
        // Priority 0 is the normal urgency, sent as a byte as the service expects.
        QCOMPARE(n.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
        // Urgency 1 on the wire for the window's priority 0.
        QCOMPARE(n.hints.value("urgency").toInt(), 1);
        QCOMPARE(n.hints.value("x-kapparo-notification-name").toString(),
                 QStringLiteral("DefaultNotification"));
        QCOMPARE(f.env.messages.shown, QStringList());
    }

    void postingNeverWaitsAndKeepsOrder() {
        FakeNotificationService service(m_bus->address());
        QVERIFY(service.start());
        Fixture f(m_bus->address());
        f.window->LoadGrowl();
        f.window->PushGrowl(QStringLiteral("first"), QString());
        f.window->PushGrowl(QStringLiteral("second"), QString());
        // The service answers from this thread's event loop: a post that waited for it would
        // not have returned yet.
        QCOMPARE(service.received.size(), 0);
        QTRY_COMPARE(service.received.size(), 2);
        QCOMPARE(service.received[0].summary, QStringLiteral("first"));
        QCOMPARE(service.received[1].summary, QStringLiteral("second"));
        QCOMPARE(f.window->m->registrations(), 2);
    }

    // The service disappears between LoadGrowl and the post, and the post while it is gone shows
    // nothing.
    void serviceGoneIsSilent() {
        auto service = std::make_unique<FakeNotificationService>(m_bus->address());
        QVERIFY(service->start());
        Fixture f(m_bus->address());
        f.window->LoadGrowl();
        service.reset();
        f.window->PushGrowl(QStringLiteral("lost"), QString());

        // When it comes back, the next notification reaches it and the lost one does not.
        service = std::make_unique<FakeNotificationService>(m_bus->address());
        QVERIFY(service->start());
        // Its return is reported once with kLaunched before the next post.
        QTRY_COMPARE(f.env.messages.shown, QStringList{kLaunched});
        f.window->PushGrowl(QStringLiteral("found"), QString());
        QTRY_COMPARE(service->received.size(), 1);
        QCOMPARE(service->received[0].summary, QStringLiteral("found"));
        QCOMPARE(f.env.messages.shown, QStringList{kLaunched});
    }

    // A post before LoadGrowl, and one after the user turns the switch back on with no bus, both
    // stay silent; only LoadGrowl's kNoFramework is shown.
    void noBusOrNoNotifierIsSilent() {
        Fixture f(test::absentBusAddress());
        f.window->PushGrowl(kTitle, kDescription); // before start-up
        f.window->LoadGrowl();
        f.window->PrefSet[2] = QStringLiteral("1"); // switched on again by the user
        f.window->PushGrowl(kTitle, kDescription);
        QCOMPARE(f.env.messages.shown, QStringList{kNoFramework});
    }

    void refreshNotifiesKnownDemandFile_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QByteArray>("body");
        // The 22:00 row covers the hour up to 23:00; 3698 / 4849 and 3524 / 4849 of capacity.
        QTest::newRow("hour") << "hour" << QByteArray("23:00の情報：76.26% 使用")
                              << QByteArray("　使用電気量：3698万kW\n最大供給見込：4849万kW");
        // 3524 of 4849 is 72.67 %, the 23:20 five-minute figure; the hour row above is 3698 of
        // 4849, 76.26 %.
        QTest::newRow("5min") << "5min" << QByteArray("23:20の情報：72.67% 使用")
                              << QByteArray("　使用電気量：3524万kW\n最大供給見込：4849万kW");
    }
    void refreshNotifiesKnownDemandFile() {
        QFETCH(QString, mode);
        QFETCH(QByteArray, summary);
        QFETCH(QByteArray, body);
        FakeNotificationService service(m_bus->address());
        QVERIFY(service.start());
        // The mode from the table row is spliced into the preference text.
        Application app(m_bus->address(), "<growlon>1</growlon><growlmode>2</growlmode>"
                                          "<tepcomode>" +
                                              mode + "</tepcomode>");
        const QByteArray demand = fixture("juyo-j_2013-12-12_2320.sjis.csv");
        // A missing fixture fails here rather than as a silent lack of notifications.
        QVERIFY(!demand.isEmpty());
        app.server.serve(kDemandPath, demand);
        app.window->StartABC();
        QTRY_COMPARE(service.received.size(), 1);
        QCOMPARE(service.received[0].appName, QStringLiteral("Kapparo for Mac"));
        QCOMPARE(service.received[0].summary.toUtf8(), summary);
        QCOMPARE(service.received[0].body.toUtf8(), body);
        QCOMPARE(service.received[0].expireTimeout, -1);
    }

    // Expected: 13:00 (3000 of 4000, 75 %) and 13:10 (3200 of 4000, 80 %). 13:00 is not repeated,
    // and 13:05 came while the switch was off.
    void refreshNotifiesOncePerRowTime() {
        FakeNotificationService service(m_bus->address());
        QVERIFY(service.start());
        Application app(m_bus->address(), "<growlon>1</growlon><tepcomode>5min</tepcomode>");
        Window1 &window = *app.window;
        app.server.serve(kDemandPath, fiveMinuteFile("13:00", 3000));
        window.StartABC();  // the first figure after start-up
        window.LoadTOKYO(); // the same row time again
        window.PrefSet[2] = QStringLiteral("0");
        app.server.serve(kDemandPath, fiveMinuteFile("13:05", 3100));
        window.LoadTOKYO(); // switched off: nothing, but the row time is taken as seen
        // The row time is recorded even while notifications are off, which is why 13:05 is never
        // announced later.
        QCOMPARE(window.lastdate, QStringLiteral("13:05"));
        window.PrefSet[2] = QStringLiteral("1");
        window.LoadTOKYO(); // switched on again: the figure seen before stays unannounced
        app.server.serve(kDemandPath, fiveMinuteFile("13:10", 3200));
        window.LoadTOKYO();
        // Notifications arrive in the order they were posted, so a stray one would show here.
        QTRY_COMPARE(service.received.size(), 2);
        QCOMPARE(summaries(service.received),
                 (QStringList{QStringLiteral("13:00の情報：75.00% 使用"),
                              QStringLiteral("13:10の情報：80.00% 使用")}));
        QCOMPARE(service.received[1].body,
                 QStringLiteral("　使用電気量：3200万kW\n最大供給見込：4000万kW"));
    }

    // A file with no five-minute figure, before or after one, posts nothing; the later 13:10 still
    // does.
    void fileWithoutFigureAnnouncesNothing() {
        FakeNotificationService service(m_bus->address());
        QVERIFY(service.start());
        Application app(m_bus->address(), "<growlon>1</growlon><tepcomode>5min</tepcomode>");
        Window1 &window = *app.window;
        app.server.serve(kDemandPath, fiveMinuteFile({}, 0));
        window.StartABC(); // the night's file before its first figure
        app.server.serve(kDemandPath, fiveMinuteFile("13:00", 3000));
        window.LoadTOKYO();
        app.server.serve(kDemandPath, fiveMinuteFile({}, 0));
        window.LoadTOKYO(); // no figure after one: the figure stays, nothing to announce
        app.server.serve(kDemandPath, fiveMinuteFile("13:10", 3200));
        window.LoadTOKYO();
        QTRY_COMPARE(service.received.size(), 2);
        QCOMPARE(summaries(service.received),
                 (QStringList{QStringLiteral("13:00の情報：75.00% 使用"),
                              QStringLiteral("13:10の情報：80.00% 使用")}));
    }

    // Mode "1", so the logged expire_timeout is 0.
    void serviceStartedOnDemand() {
        QFile::remove(m_activationLog);
        // The address is the activation bus, where no fake runs until a notification starts one.
        Fixture f(m_activationBus->address(), QStringLiteral("1"), QStringLiteral("1"));
        f.window->LoadGrowl();
        QCOMPARE(f.env.messages.shown, QStringList());
        f.window->PushGrowl(kTitle, kDescription);

        QFile log(m_activationLog);
        // Waits for the process started by the bus to write its line.
        QTRY_VERIFY(log.exists() && log.size() > 0);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Splitting on the trailing LF leaves one JSON line and an empty element.
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 2); // one line and its end
        const QJsonObject n = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(n["app_name"].toString(), QStringLiteral("Kapparo for Mac"));
        QCOMPARE(n["summary"].toString(), kTitle);
        QCOMPARE(n["body"].toString(), kBody);
        QCOMPARE(n["expire_timeout"].toInt(), 0);
        QCOMPARE(n["hints"].toObject()["urgency"].toInt(), 1);
        // The service came up after start-up, started by our own notification: no launch news.
        QCOMPARE(f.env.messages.shown, QStringList{});
    }
};

QTEST_MAIN(TestNotify)
#include "tst_notify.moc"
