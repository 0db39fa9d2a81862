#pragma once

#include <QDBusConnection>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

namespace kapparo::test {

// A message bus of its own (a dbus-daemon child process), so that tests running side by side
// never see each other's notification services. The bus starts the services described by the
// activatable files (name of a .service file -> its contents) on demand.
class PrivateBus {
public:
    explicit PrivateBus(const QMap<QString, QByteArray> &activatable = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the bus could not be started.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// An address where no bus listens.
QString absentBusAddress();

// One Notify call as the service received it.
struct ReceivedNotification {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;

    QJsonObject toJson() const;
};

// org.freedesktop.Notifications on a bus connection of its own, recording every notification.
// Callers in the same thread must call it asynchronously (its answers wait for the event loop).
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // An empty address means the session bus (or the bus that started this process).
    explicit FakeNotificationService(const QString &busAddress,
                                     QStringList capabilities = {QStringLiteral("body")});
    ~FakeNotificationService() override;

    // Takes the service name; false when the bus is unreachable or the name is taken.
    bool start();
    // Gives the name up, as a service does when it quits.
    void stop();
    bool busConnected() const { return m_bus.isConnected(); }

    QList<ReceivedNotification> received;
    std::function<void(const ReceivedNotification &)> onNotify;

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expire_timeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &spec_version);

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action_key);

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    QStringList m_capabilities;
    bool m_registered = false;
    uint m_lastId = 0;
};

} // namespace kapparo::test
