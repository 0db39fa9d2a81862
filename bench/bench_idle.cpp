// Idle: the controller after its first refresh, with the 60-minute period, left alone in the event
// loop for a while (a minute, or the seconds given as the only argument), first as it is, then
// with the session bus's status interface registered as the program registers it; the wake
// watch listens throughout (logind's signal, the network's reachability). Reports how
// often the main thread's event loop woke meanwhile, and the context switches of all the
// process's threads: with nothing due it should sleep, and the interface should not wake it.
#include "api/StatusService.h"
#include "bench/BenchReport.h"
#include "core/WakeWatch.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Window1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

using namespace kapparo;

namespace {

// The context switches so far of each thread of this process, voluntary or not, by thread.
QHash<QString, qint64> contextSwitches() {
    QHash<QString, qint64> switches;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:"))
                switches[task] += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

// The switches between two readings, of the threads there at the second (one that ended in
// between is not counted).
qint64 switchesBetween(const QHash<QString, qint64> &before, const QHash<QString, qint64> &after) {
    qint64 switches = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        switches += it.value() - before.value(it.key(), 0);
    return switches;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int seconds = qMax(10, app.arguments().value(1, QStringLiteral("60")).toInt());

    test::LocalServer feed;
    feed.serve(QStringLiteral("/v1.01/TGL/"),
               test::sampleOutageReply(QDateTime::currentSecsSinceEpoch()));
    feed.serve(QStringLiteral("/apps/kapparo/attribute.text"), "<version>0.51</version>");
    feed.serve(QStringLiteral("/forecast/html/images/juyo-j.csv"),
               test::sampleDemandFile(QDateTime::currentDateTime()));

    test::TestEnvironment env;
    env.clock.at = QDateTime::currentDateTime();
    env.services.endpoints = {feed.baseUrl(), feed.baseUrl(), feed.baseUrl()};
    env.services.endpoints.reserveBase = feed.baseUrl();
    env.services.trayAvailable = [] { return true; };
    // Listening as the program does: logind's signal on the system bus (the session bus stands in
    // where there is none, so that the match is a real bus's) and NetworkManager's reachability
    // where it runs.
    QDBusConnection systemBus = QDBusConnection::systemBus();
    if (!systemBus.isConnected())
        systemBus = QDBusConnection::sessionBus();
    const std::unique_ptr<Reachability> reachability = networkManagerReachability();
    WakeWatch wake(env.clock, systemBus, reachability.get());
    env.services.wake = &wake;
    std::printf("wake watch: logind's signal %s, reachability %s\n",
                wake.hearsSleep() ? "heard" : "not heard",
                reachability ? "from NetworkManager" : "unknown (no NetworkManager)");
    Window1 window(env.services, QStringLiteral("<period>60</period><growlon>0</growlon>"));
    window.show();
    window.StartABC();

    int wakeUps = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &app,
                     [&wakeUps] { ++wakeUps; });
    // Counts for the seconds given, then reports and calls done.
    const auto count = [&](const QString &figure, std::function<void()> done) {
        wakeUps = 0;
        const QHash<QString, qint64> switchesBefore = contextSwitches();
        QTimer::singleShot(seconds * 1000, &app, [&, figure, switchesBefore, done] {
            const int woke = wakeUps;
            const qint64 switches = switchesBetween(switchesBefore, contextSwitches());
            bench::reportFigure(figure, QStringLiteral("<= 1 a minute"),
                                QStringLiteral("%1 in %2 s (%3 a minute; the count's own timer "
                                               "included); %4 context switches of all threads")
                                    .arg(woke)
                                    .arg(seconds)
                                    .arg(woke * 60.0 / seconds, 0, 'f', 1)
                                    .arg(switches));
            done();
        });
    };
    StatusService status([&window] { return window.statusInput(); },
                         [&window] { window.PushButton4_Action(); });
    QObject::connect(&window, &Window1::statusChanged, &status, &StatusService::update);

    // Let the first paint and the network layer's own clean-up settle, then count; then register
    // the interface, let its first messages pass, and count again.
    QTimer::singleShot(5000, &app, [&] {
        count(QStringLiteral("idle wake-ups of the main thread, nothing due (period 60 minutes, "
                             "after the first refresh)"),
              [&] {
                  if (!status.registerOn(QDBusConnection::sessionBus()))
                      std::printf("no session bus: the interface is not registered\n");
                  QTimer::singleShot(2000, &app, [&] {
                      count(QStringLiteral("the same, with the session bus's status interface "
                                           "registered"),
                            [&] { app.quit(); });
                  });
              });
    });
    return app.exec();
}
