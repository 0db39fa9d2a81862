// Waking from sleep and the network's return: logind's signal on a private bus standing for the
// system bus, the network through the reachability seam, the wall clock through the clock seam.
#include "core/WakeWatch.h"
#include "tests/support/FakeNotificationService.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/TestSeams.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QDBusMessage>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace kapparo;
using kapparo::test::japan;

namespace {

// Short enough for a test, in the same proportions as the program's.
constexpr WakeWatch::Timing kTiming{100, 600, 800, 60 * 1000};

class FakeReachability : public Reachability {
public:
    bool reachable() const override { return up; }
    void set(bool reachable) {
        up = reachable;
        emit reachableChanged(up);
    }
    bool up = true;
};

// org.freedesktop.login1 on the private bus: sends PrepareForSleep as logind does. Without the
// name, the same signal comes from someone else.
class FakeLogind {
public:
    FakeLogind(const QString &address, bool ownsName = true)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("logind"))) {
        if (ownsName)
            m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
    }
    ~FakeLogind() { QDBusConnection::disconnectFromBus(QStringLiteral("logind")); }
    void prepareForSleep(bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        m_bus.send(signal);
    }
    bool connected() const { return m_bus.isConnected(); }

private:
    QDBusConnection m_bus;
};

// The program's connection to the private bus, in the place of the system bus.
QDBusConnection systemBus(const QString &address) {
    return QDBusConnection::connectToBus(address, QStringLiteral("system"));
}

// Runs the event loop for ms.
void pass(int ms) {
    QTest::qWait(ms);
}

} // namespace

class TestWake : public QObject {
    Q_OBJECT
    std::unique_ptr<test::PrivateBus> m_bus;

private slots:
    void initTestCase() {
        m_bus = std::make_unique<test::PrivateBus>();
        QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
    }
    void cleanup() { QDBusConnection::disconnectFromBus(QStringLiteral("system")); }

    // Only logind's "woke" counts, and a burst of it is one refresh, even after the spacing.
    void logindSignals_data() {
        QTest::addColumn<bool>("fromLogind");
        QTest::addColumn<QList<bool>>("sleeping");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("woke") << true << QList<bool>{false} << 1;
        QTest::newRow("goes to sleep, wakes") << true << QList<bool>{true, false} << 1;
        QTest::newRow("goes to sleep") << true << QList<bool>{true} << 0;
        QTest::newRow("ten in a burst") << true << QList<bool>(10, false) << 1;
        QTest::newRow("not logind") << false << QList<bool>{false} << 0;
    }
    void logindSignals() {
        QFETCH(bool, fromLogind);
        QFETCH(QList<bool>, sleeping);
        QFETCH(int, refreshes);
        test::FixedClock clock;
        FakeReachability network;
        WakeWatch watch(clock, systemBus(m_bus->address()), &network, kTiming);
        QVERIFY(watch.hearsSleep());
        QSignalSpy asked(&watch, &WakeWatch::refreshDue);
        FakeLogind logind(m_bus->address(), fromLogind);
        QVERIFY(logind.connected());
        pass(50); // the name's owner reaches the watch
        for (bool each : sleeping) {
            logind.prepareForSleep(each);
            pass(5);
        }
        // Past the burst and a whole spacing after it.
        pass(kTiming.burstMs + kTiming.spacingMs + 300);
        QCOMPARE(asked.size(), refreshes);
    }

    // A wake with the network down waits for it, and asks the moment it is back.
    void waitsForTheNetwork() {
        test::FixedClock clock;
        FakeReachability network;
        network.up = false;
        WakeWatch watch(clock, systemBus(m_bus->address()), &network, kTiming);
        QSignalSpy asked(&watch, &WakeWatch::refreshDue);
        FakeLogind logind(m_bus->address());
        pass(50);
        logind.prepareForSleep(false);
        pass(kTiming.burstMs + 200);
        QCOMPARE(asked.size(), 0);
        QElapsedTimer back;
        back.start();
        network.set(true);
        QCOMPARE(asked.size(), 1);
        QVERIFY(back.elapsed() < 50);
        pass(kTiming.reachWaitMs + kTiming.spacingMs);
        QCOMPARE(asked.size(), 1);
    }

    // A network that never comes back holds the refresh no longer than the wait.
    void networkNeverBack() {
        test::FixedClock clock;
        FakeReachability network;
        network.up = false;
        WakeWatch watch(clock, systemBus(m_bus->address()), &network, kTiming);
        QSignalSpy asked(&watch, &WakeWatch::refreshDue);
        FakeLogind logind(m_bus->address());
        pass(50);
        logind.prepareForSleep(false);
        pass(kTiming.burstMs + kTiming.reachWaitMs - 150);
        QCOMPARE(asked.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 500);
        // Going down again brings nothing; its return does.
        pass(kTiming.spacingMs);
        network.set(false);
        pass(kTiming.burstMs + 100);
        QCOMPARE(asked.size(), 1);
        network.set(true);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 500);
    }

    // Two refreshes asked for are a spacing apart: the network back soon after a wake's refresh
    // is refreshed for at the spacing's end, once.
    void spacing() {
        test::FixedClock clock;
        FakeReachability network;
        WakeWatch watch(clock, QDBusConnection(QStringLiteral("none")), &network, kTiming);
        QSignalSpy asked(&watch, &WakeWatch::refreshDue);
        QElapsedTimer since;
        since.start();
        network.set(false);
        network.set(true);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 500);
        const qint64 first = since.elapsed();
        pass(100);
        network.set(false);
        network.set(true);
        pass(100);
        network.set(false);
        network.set(true);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 2000);
        QVERIFY2(since.elapsed() - first >= kTiming.spacingMs - 20,
                 qPrintable(QString::number(since.elapsed() - first)));
        pass(kTiming.spacingMs + 200);
        QCOMPARE(asked.size(), 2);
    }

    // The wall clock moved against the monotonic one: a sleep nobody told of, or a clock set.
    void clockJumps_data() {
        QTest::addColumn<qint64>("movedSecs");
        QTest::addColumn<bool>("jumped");
        QTest::newRow("slept 8 hours") << qint64(8 * 3600) << true;
        QTest::newRow("61 s") << qint64(61) << true;
        QTest::newRow("59 s") << qint64(59) << false;
        QTest::newRow("set back 2 hours") << qint64(-2 * 3600) << true;
        QTest::newRow("set back 30 s") << qint64(-30) << false;
    }
    void clockJumps() {
        QFETCH(qint64, movedSecs);
        QFETCH(bool, jumped);
        test::FixedClock clock;
        // No system bus, no NetworkManager: the ticks still see the clock.
        const QDBusConnection absent =
            QDBusConnection::connectToBus(test::absentBusAddress(), QStringLiteral("absent"));
        WakeWatch watch(clock, absent, nullptr, kTiming);
        QVERIFY(!watch.hearsSleep());
        QSignalSpy woke(&watch, &WakeWatch::woke);
        QSignalSpy asked(&watch, &WakeWatch::refreshDue);
        QVERIFY(!watch.clockJumped());
        clock.at = clock.at.addSecs(movedSecs);
        QCOMPARE(watch.clockJumped(), jumped);
        // Looked at once: the next tick finds the clock where it was left.
        QVERIFY(!watch.clockJumped());
        QCOMPARE(woke.size(), jumped ? 1 : 0);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), jumped ? 1 : 0, 500);
        pass(kTiming.burstMs + 100);
        QCOMPARE(asked.size(), jumped ? 1 : 0);
        QDBusConnection::disconnectFromBus(QStringLiteral("absent"));
    }

    // The jump of a sleep logind told of is that wake's: the tick after finds none.
    void resumeTakesTheJump() {
        test::FixedClock clock;
        WakeWatch watch(clock, systemBus(m_bus->address()), nullptr, kTiming);
        QSignalSpy asked(&watch, &WakeWatch::refreshDue);
        FakeLogind logind(m_bus->address());
        pass(50);
        clock.at = clock.at.addSecs(8 * 3600);
        logind.prepareForSleep(false);
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, 1000);
        QVERIFY(!watch.clockJumped());
        pass(kTiming.spacingMs + 200);
        QCOMPARE(asked.size(), 1);
    }

    void dayTurned_data() {
        QTest::addColumn<QDateTime>("armedAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("turned");
        QTest::newRow("slept through midnight")
            << japan(2026, 2, 5, 23, 10) << japan(2026, 2, 6, 7, 30) << true;
        QTest::newRow("midnight timer fired, woke later")
            << japan(2026, 2, 6, 0, 0) << japan(2026, 2, 6, 7, 30) << false;
        QTest::newRow("same evening")
            << japan(2026, 2, 5, 19, 0) << japan(2026, 2, 5, 23, 59) << false;
        // Japan's midnight, whatever the zone the times are given in: 14:50 and 15:10 UTC.
        QTest::newRow("Japan's day, not UTC's")
            << QDateTime(QDate(2026, 2, 5), QTime(14, 50), Qt::UTC)
            << QDateTime(QDate(2026, 2, 5), QTime(15, 10), Qt::UTC) << true;
        QTest::newRow("clock set back a day")
            << japan(2026, 2, 6, 7, 0) << japan(2026, 2, 5, 7, 0) << true;
        QTest::newRow("never armed") << QDateTime() << japan(2026, 2, 6, 7, 30) << false;
    }
    void dayTurned() {
        QFETCH(QDateTime, armedAt);
        QFETCH(QDateTime, now);
        QFETCH(bool, turned);
        QCOMPARE(dayTurnedSince(armedAt, now), turned);
    }

    // The program slept from 23:50 to 7:30 the next day: at the wake the new day starts (the sun
    // of the day that ended is gone, the midnight timer counts to the next midnight), and the
    // refresh waits for the network, then runs once through the refresh's own path. Told by
    // logind, or found by a late tick.
    void windowAfterASleep_data() {
        QTest::addColumn<bool>("byLogind");
        QTest::newRow("logind") << true;
        QTest::newRow("tick") << false;
    }
    void windowAfterASleep() {
        QFETCH(bool, byLogind);
        test::LocalServer server;
        test::TestEnvironment env;
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.endpoints.areaBase = server.baseUrl();
        env.clock.at = japan(2026, 2, 5, 23, 50);
        QVERIFY(saveAreaKey(env.prefDir.path(), QStringLiteral("tokyo")));
        server.serve(QStringLiteral("/forecast/html/images/juyo-d1-j.csv"),
                     test::fixtureBytes(QStringLiteral("tokyo_juyo-d1-j_2026-02-05_1540.csv")));
        FakeReachability network;
        WakeWatch watch(env.clock, systemBus(m_bus->address()), &network, kTiming);
        env.services.wake = &watch;
        FakeLogind logind(m_bus->address());
        const auto demandRequests = [&server] {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.method == "GET" && request.path.endsWith(u"juyo-d1-j.csv");
            return n;
        };

        Window1 window(env.services,
                       QStringLiteral("<tepcomode>hour</tepcomode><growlon>0</growlon>"));
        window.StartABC();
        const int afterStart = demandRequests();
        QVERIFY(afterStart >= 1);
        auto *sun = window.findChild<TextLabel *>(QStringLiteral("StaticTextSun"));
        QVERIFY(sun->isVisibleTo(&window));
        auto *midnight = window.findChild<QTimer *>(QStringLiteral("MidnightTimer"));
        QCOMPARE(midnight->interval(), 10 * 60 * 1000);

        network.up = false;
        env.clock.at = japan(2026, 2, 6, 7, 30);
        pass(50);
        if (byLogind)
            logind.prepareForSleep(false);
        else
            window.Timer1_Action();
        QTRY_VERIFY_WITH_TIMEOUT(!sun->isVisibleTo(&window), 1000);
        QCOMPARE(midnight->interval(), (16 * 60 + 30) * 60 * 1000);
        pass(kTiming.burstMs + 100);
        // The tick left the refresh to the watch, which waits for the network.
        QCOMPARE(demandRequests(), afterStart);
        network.set(true);
        QTRY_COMPARE_WITH_TIMEOUT(demandRequests(), afterStart + 1, 3000);
        pass(kTiming.spacingMs + 200);
        QCOMPARE(demandRequests(), afterStart + 1);
    }

    // A wake while a refresh waits for its download: the refresh under way began before the sleep
    // (its figures are of then), so one more follows it; the burst of wakes adds no third.
    void wakeDuringARefresh() {
        test::LocalServer server;
        test::TestEnvironment env;
        env.services.endpoints.forecastBase = server.baseUrl();
        env.services.downloadDeadlineMs = 3000;
        server.serveDelayed(QStringLiteral("/forecast/html/images/juyo-j.csv"),
                            test::sampleDemandFile(env.clock.at), 600);
        WakeWatch watch(env.clock, systemBus(m_bus->address()), nullptr, kTiming);
        env.services.wake = &watch;
        FakeLogind logind(m_bus->address());
        pass(50);
        Window1 window(env.services, QString());
        QTimer::singleShot(200, &window, [&] {
            QVERIFY(window.isRefreshing());
            for (int i = 0; i < 10; ++i)
                logind.prepareForSleep(false);
        });
        window.StartABC(); // waits for the slow download meanwhile
        const auto downloads = [&server] {
            int n = 0;
            for (const auto &request : server.requests())
                n += request.method == "GET";
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(downloads(), 2, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isRefreshing(), 3000);
        pass(kTiming.spacingMs + 200);
        QCOMPARE(downloads(), 2);
    }
};

QTEST_MAIN(TestWake)
#include "tst_wake.moc"
