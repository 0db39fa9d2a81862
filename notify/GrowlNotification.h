#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kapparo {

// Registration values the notifier carries before every notification.
inline const QString kGrowlApplicationName = QStringLiteral("Kapparo for Mac");
inline const QString kGrowlInstallationInformation = QStringLiteral("Installation Information");
inline const QString kGrowlInstallationWindowTitle = QStringLiteral("Installation Window Title");
inline const QString kGrowlUpdateInformation = QStringLiteral("Update Information");
inline const QString kGrowlUpdateWindowTitle = QStringLiteral("Update Window Title");
// The one kind of notification the application posts.
inline const QString kDefaultNotification = QStringLiteral("DefaultNotification");

// Where a user without a notification service learns what to install.
inline const QString kNotificationServiceLink =
    QStringLiteral("https://www.freedesktop.org/");

// Shown when the notification service appears on the bus while the application runs.
inline const QString kGrowlLaunchedMessage =
    QStringLiteral("Growl was launched as I got an event.");

// One notification as the application builds it.
struct GrowlNotification {
    QString Description;
    bool IsSticky = false;
    QString Name;
    int Priority = 0;
    QString Title;
};

// The notification for a title and a description; sticky exactly when growlmode is "1".
GrowlNotification growlNotification(const QString &title, const QString &description,
                                    const QString &growlmode);

// What start-up makes of the notification set-up: the message to show (empty for none) and
// whether notifications are switched off.
struct GrowlSetup {
    QString message;
    bool switchOff = false;
};

// busReachable stands for the notification framework being loaded, serviceInstalled for the
// notification application being installed.
GrowlSetup growlSetup(bool busReachable, bool serviceInstalled);

// The arguments of one Notify call to the desktop notification service.
struct DesktopNotification {
    QString appName;
    QString summary;
    QString body;
    QVariantMap hints;
    int expireTimeout = -1;
};

// Maps a notification onto the desktop service: sticky ones never expire, the others take the
// service's default; the priority becomes the urgency. The texts keep their CR line breaks up
// to here; the service breaks lines at LF, and a body for a service that reads markup is escaped
// so that it shows the text as it is.
DesktopNotification desktopNotification(const QString &applicationName,
                                        const GrowlNotification &notification, bool bodyMarkup);

} // namespace kapparo
