// Soak: 1000 refreshes in one process against the local feed (the sample demand file, its figures
// moving a little at every refresh, and the sample outage reply), each started from the event
// loop as the timer starts it. Reports resident memory before and after, the status menu's entries
// held by the controller, and the menu entries and QObjects alive.
#include "bench/BenchReport.h"
#include "menubar/MyCocoaMBS.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QSet>
#include <QTimer>

#include <mutex>

using namespace kapparo;

// Qt's hooks for tools that follow every QObject (exported by QtCore, indices of its QHooks).
extern quintptr qtHookData[];

namespace {

constexpr int kAddQObjectHook = 3;
constexpr int kRemoveQObjectHook = 4;

// Objects are made on other threads too (host lookups, the network layer).
std::mutex g_aliveMutex;
QSet<QObject *> g_alive;
void objectAdded(QObject *object) {
    const std::lock_guard lock(g_aliveMutex);
    g_alive.insert(object);
}
void objectRemoved(QObject *object) {
    const std::lock_guard lock(g_aliveMutex);
    g_alive.remove(object);
}

int menuEntriesAlive() {
    const std::lock_guard lock(g_aliveMutex);
    int count = 0;
    for (QObject *object : std::as_const(g_alive))
        count += qobject_cast<MyCocoaMenuItemMBS *>(object) != nullptr;
    return count;
}

qsizetype objectsAlive() {
    const std::lock_guard lock(g_aliveMutex);
    return g_alive.size();
}

struct Snapshot {
    double rssMb;
    qsizetype items;
    int entries;
    qsizetype objects;
};

Snapshot snapshot(const Window1 &window) {
    return {bench::residentMb(), window.items.size(), menuEntriesAlive(), objectsAlive()};
}

} // namespace

int main(int argc, char *argv[]) {
    qtHookData[kAddQObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[kRemoveQObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The number of refreshes may be given as the only argument.
    const int kRefreshes = qMax(1, app.arguments().value(1, QStringLiteral("1000")).toInt());

    test::LocalServer feed;
    const QString demandPath = QStringLiteral("/forecast/html/images/juyo-j.csv");
    feed.serve(QStringLiteral("/v1.01/TGL/"),
               test::sampleOutageReply(QDateTime::currentSecsSinceEpoch()));
    feed.serve(QStringLiteral("/apps/kapparo/attribute.text"), "<version>0.51</version>");
    feed.serve(demandPath, test::sampleDemandFile(QDateTime::currentDateTime()));

    test::TestEnvironment env;
    env.services.endpoints = {feed.baseUrl(), feed.baseUrl(), feed.baseUrl()};
    env.services.endpoints.reserveBase = feed.baseUrl();
    env.services.trayAvailable = [] { return true; };
    Window1 window(env.services,
                   QStringLiteral("<place1group>1A</place1group><place2group>3C</place2group>"
                                  "<place3group>5E</place3group>"));
    window.StartABC();

    Snapshot before{};
    int done = -1; // the first refresh from the loop warms up; the count starts after it
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (done == 0)
            before = snapshot(window);
        if (done == kRefreshes) {
            tick.stop();
            app.quit();
            return;
        }
        feed.clearRequests(); // the server's own log of requests is not the application's
        feed.serve(demandPath,
                   test::sampleDemandFile(QDateTime::currentDateTime(), 5200, done % 41 - 20));
        window.Timer1_Action();
        ++done;
    });
    tick.start(0);
    app.exec();
    // What the loop would have freed by the next tick.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const Snapshot after = snapshot(window);

    const QString refreshes = QString::number(kRefreshes);
    bench::reportFigure(QStringLiteral("resident memory before %1 refreshes").arg(refreshes), {},
                        QStringLiteral("%1 MB").arg(before.rssMb, 0, 'f', 1));
    bench::reportFigure(QStringLiteral("resident memory after %1 refreshes").arg(refreshes),
                        QStringLiteral("no growth beyond 1 MB"),
                        QStringLiteral("%1 MB (%2%3 MB)")
                            .arg(after.rssMb, 0, 'f', 1)
                            .arg(after.rssMb >= before.rssMb ? QStringLiteral("+") : QString())
                            .arg(after.rssMb - before.rssMb, 0, 'f', 1));
    bench::reportFigure(QStringLiteral("status-menu entries held (Window1::items), before / after"),
                        QStringLiteral("one menu's worth"),
                        QStringLiteral("%1 / %2").arg(before.items).arg(after.items));
    bench::reportFigure(QStringLiteral("MyCocoaMenuItemMBS objects alive, before / after"),
                        QStringLiteral("one menu's worth"),
                        QStringLiteral("%1 / %2").arg(before.entries).arg(after.entries));
    bench::reportFigure(QStringLiteral("QObjects alive, before / after"), {},
                        QStringLiteral("%1 / %2").arg(before.objects).arg(after.objects));
    qtHookData[kAddQObjectHook] = 0;
    qtHookData[kRemoveQObjectHook] = 0;
    return 0;
}
