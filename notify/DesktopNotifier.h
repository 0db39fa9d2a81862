#pragma once

#include "notify/GrowlNotification.h"

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;

namespace kapparo {

// Reaches the desktop notification service (org.freedesktop.Notifications) on a message bus.
// Posting is asynchronous: it never waits for the service, and a service that is missing,
// gone or broken makes a notification vanish without a trace.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // An empty address means the user's session bus.
    explicit DesktopNotifier(const QString &busAddress = {}, QObject *parent = nullptr);
    ~DesktopNotifier() override;

    // Whether the message bus answered at all.
    bool busReachable() const;
    // Whether the notification service runs on the bus or the bus can start it.
    bool serviceAvailable();

    void post(const QString &applicationName, const GrowlNotification &notification);

protected:
    // Called when the notification service appears on the bus after this notifier was created.
    virtual void Event_Launched() {}

private:
    void send(const DesktopNotification &notification);

    QString m_connectionName;
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    // A service that the bus starts on demand, coming up while one of our posts is underway,
    // was started by that post, not launched by the user.
    bool m_startedOnDemand = false;
    int m_postsUnderway = 0;
};

} // namespace kapparo
