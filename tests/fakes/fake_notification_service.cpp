// A stand-alone desktop notification service for end-to-end tests. It takes the name
// org.freedesktop.Notifications on the session bus (or the bus that started it) and appends each
// notification it receives to the log file as one line of JSON.
//
//   fake_notification_service LOGFILE [--markup]
//
// It prints "ready" once the name is taken and ends when its bus goes away.
#include "tests/support/FakeNotificationService.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: fake_notification_service LOGFILE [--markup]\n");
        return 2;
    }
    QFile log(args.first());
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.first()));
        return 1;
    }
    QStringList capabilities{QStringLiteral("body")};
    if (args.contains(QStringLiteral("--markup")))
        capabilities << QStringLiteral("body-markup");

    kapparo::test::FakeNotificationService service({}, capabilities);
    service.onNotify = [&log](const kapparo::test::ReceivedNotification &notification) {
        log.write(QJsonDocument(notification.toJson()).toJson(QJsonDocument::Compact) + '\n');
        log.flush();
    };
    if (!service.start()) {
        std::fprintf(stderr, "cannot take org.freedesktop.Notifications\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &app, [&] {
        if (!service.busConnected())
            app.quit();
    });
    busCheck.start(500);
    return app.exec();
}
