#include "api/StatusCommand.h"
#include "api/StatusService.h"
#include "core/Areas.h"
#include "core/CommandLine.h"
#include "core/PlatformSeams.h"
#include "core/QtTranslations.h"
#include "core/SingleInstance.h"
#include "core/WakeWatch.h"
#include "menubar/TrayHostWatch.h"
#include "prefs/PrefSlots.h"
#include "ui/Widgets.h"
#include "ui/Window1.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[]) {
    int trayWaitMs = 0;
    {
        // --help, --version and mistakes are answered before any window, file or lock exists.
        QCoreApplication probe(argc, argv);
        kapparo::installQtTranslations();
        const kapparo::CommandLineAnswer answer = kapparo::answerCommandLine(probe.arguments());
        if (answer.query != kapparo::CommandLineAnswer::Query::None) {
            // A script's query: no window, no tray item, no second instance.
            QCoreApplication::setApplicationName(QStringLiteral("Kapparo"));
            const kapparo::StatusQuery query{
                answer.query == kapparo::CommandLineAnswer::Query::Cheapest
                    ? kapparo::StatusQuery::Kind::Cheapest
                    : kapparo::StatusQuery::Kind::Status,
                answer.json, answer.follow, answer.halfHours, answer.market};
            return kapparo::runStatusQuery(query, kapparo::defaultQueryPlaces(), stdout, stderr);
        }
        if (!answer.start)
            return kapparo::printCommandLineAnswer(answer);
        trayWaitMs = answer.trayWaitMs;
    }
    QApplication app(argc, argv);
    // No display name: the X11 back end would append it to every window's title.
    QApplication::setApplicationName(QStringLiteral("Kapparo"));
    QApplication::setQuitOnLastWindowClosed(false);
    kapparo::registerFontSubstitutions();
    kapparo::installQtTranslations();

    kapparo::WidgetMessageBoxes messages;
    kapparo::SystemClock clock;
    kapparo::ApplicationQuitter quitter;
    kapparo::Services services;
    services.messages = &messages;
    services.clock = &clock;
    services.quitter = &quitter;
    services.prefFolder = kapparo::defaultPrefFolder();
    services.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    services.resourcesDir = kapparo::defaultResourcesDir();
    services.autostartFolder = kapparo::defaultAutostartFolder();
    services.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    services.endpoints = kapparo::Endpoints::fromBuild();

    // One Kapparo per preferences folder: a second start brings the running one's window up.
    kapparo::SingleInstance instance(services.prefFolder);
    if (!instance.claim(qEnvironmentVariable("XDG_ACTIVATION_TOKEN")))
        return 0;

    // Watched before the first tray item exists: Qt settles on a kind of tray then, for good.
    kapparo::TrayHostWatch trayHosts;
    services.trayHosts = &trayHosts;
    services.trayWaitMs = trayWaitMs;
    kapparo::settleFirstStartArea(services.prefFolder);
    // A wake from sleep (logind, on the system bus) and the network's return (NetworkManager)
    // refresh at once; without either service the refresh keeps to its timer.
    const std::unique_ptr<kapparo::Reachability> reachability =
        kapparo::networkManagerReachability();
    kapparo::WakeWatch wake(clock, QDBusConnection::systemBus(), reachability.get());
    services.wake = &wake;

    // Application open: the preference file is read once, before the main window starts.
    const QString preftext = kapparo::readPrefText(services.prefFolder);
    kapparo::Window1 window(services, preftext);
    QObject::connect(&instance, &kapparo::SingleInstance::raiseRequested, &window,
                     [&window](const QString &activationToken) {
                         // The compositor lets the window come forward with the token of the start
                         // that asked.
                         if (!activationToken.isEmpty())
                             qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
                         window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
                         window.show();
                         window.raise();
                         window.activateWindow();
                     });
    // What other programs read: the session bus's interface and the single-instance socket.
    kapparo::StatusService status([&window] { return window.statusInput(); },
                                  [&window] { window.PushButton4_Action(); });
    QObject::connect(&window, &kapparo::Window1::statusChanged, &status,
                     &kapparo::StatusService::update);
    status.registerOn(QDBusConnection::sessionBus());
    instance.setStatusSource([&status](const QByteArray &request) {
        return request == "summary" ? status.document().toText().toUtf8() : status.json();
    });
    QObject::connect(&status, &kapparo::StatusService::documentChanged, &instance,
                     [&status, &instance] { instance.publish(status.json()); });
    window.Event_Open();
    return app.exec();
}
