#pragma once

#include "notify/DesktopNotifier.h"

#include <QStringList>

namespace kapparo {

class MessageBoxes;

// The application's notifier: keeps the registration values, registers before posting, and
// tells the user when the notification service was launched while the application runs.
class MyGrowlMBS : public DesktopNotifier {
    Q_OBJECT
public:
    MyGrowlMBS(MessageBoxes *messages, const QString &busAddress, QObject *parent = nullptr);

    QString ApplicationName;
    QString InstallationInformation;
    QString InstallationWindowTitle;
    QString UpdateInformation;
    QString UpdateWindowTitle;
    void SetDefaultNotificationArray(const QStringList &names) { m_defaultNotifications = names; }
    void SetAllNotificationArray(const QStringList &names) { m_allNotifications = names; }
    QStringList defaultNotifications() const { return m_defaultNotifications; }
    QStringList allNotifications() const { return m_allNotifications; }

    // Takes the current settings as the ones notifications are posted under.
    void Register();
    int registrations() const { return m_registrations; }
    QString registeredApplicationName() const { return m_registeredName; }

    void PostNotification(const GrowlNotification &notification);

protected:
    void Event_Launched() override;

private:
    MessageBoxes *m_messages;
    QStringList m_defaultNotifications;
    QStringList m_allNotifications;
    QString m_registeredName;
    int m_registrations = 0;
};

} // namespace kapparo
