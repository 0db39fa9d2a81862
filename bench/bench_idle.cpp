// Idle: the controller after its first refresh, with the 60-minute period, left alone in the event
// loop for a while (two minutes, or the seconds given as the only argument). Reports how often the
// main thread's event loop woke meanwhile: with nothing due it should sleep.
#include "bench/BenchReport.h"
#include "tests/support/LocalServer.h"
#include "tests/support/SampleDemand.h"
#include "tests/support/SampleOutage.h"
#include "tests/support/TestSeams.h"
#include "ui/Window1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace kapparo;

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const int seconds = qMax(10, app.arguments().value(1, QStringLiteral("120")).toInt());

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
    Window1 window(env.services, QStringLiteral("<period>60</period><growlon>0</growlon>"));
    window.show();
    window.StartABC();

    // Let the first paint and the network layer's own clean-up settle, then count.
    QTimer::singleShot(5000, &app, [&] {
        int wakeUps = 0;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                         &app, [&wakeUps] { ++wakeUps; });
        QTimer::singleShot(seconds * 1000, &app, [&, seconds] {
            bench::reportFigure(QStringLiteral("idle wake-ups of the main thread, nothing due "
                                               "(period 60 minutes, after the first refresh)"),
                                QStringLiteral("<= 1 a minute"),
                                QStringLiteral("%1 in %2 s (%3 a minute; the count's own timer "
                                               "included)")
                                    .arg(wakeUps)
                                    .arg(seconds)
                                    .arg(wakeUps * 60.0 / seconds, 0, 'f', 1));
            app.quit();
        });
    });
    return app.exec();
}
