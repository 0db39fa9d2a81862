// Window1's desktop notifications.
#include "ui/Window1.h"

#include "notify/MyGrowlMBS.h"

namespace kapparo {

void Window1::LoadGrowl() {
    delete m;
    m = new MyGrowlMBS(services().messages, services().notificationBus, this);
    // A reachable bus stands for the loaded framework, a service that runs or can be started
    // on it for the installed notification application.
    const bool reachable = m->busReachable();
    const GrowlSetup setup = growlSetup(reachable, reachable && m->serviceAvailable());
    if (setup.switchOff)
        PrefSet[2] = QStringLiteral("0");
    if (!setup.message.isEmpty())
        services().messages->showMessage(setup.message);
}

void Window1::PushGrowl(const QString &title, const QString &description) {
    if (!m)
        return; // not set up yet: nothing to post through
    registerNotifier();
    m->PostNotification(growlNotification(title, description, PrefSet[3]));
}

void Window1::registerNotifier() {
    const QStringList names{kDefaultNotification};
    m->ApplicationName = kGrowlApplicationName;
    m->InstallationInformation = kGrowlInstallationInformation;
    m->InstallationWindowTitle = kGrowlInstallationWindowTitle;
    m->UpdateInformation = kGrowlUpdateInformation;
    m->UpdateWindowTitle = kGrowlUpdateWindowTitle;
    m->SetDefaultNotificationArray(names);
    m->SetAllNotificationArray(names);
    m->Register();
}

void Window1::PushAlert(const AlertNotice &notice) {
    if (!m)
        return;
    registerNotifier();
    GrowlNotification notification = growlNotification(notice.summary, notice.body, PrefSet[3]);
    if (notice.critical) {
        // Critical urgency, and it stays until the user dismisses it.
        notification.Priority = 2;
        notification.IsSticky = true;
    }
    m->PostNotification(notification);
}

} // namespace kapparo
