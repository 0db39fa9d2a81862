#include "notify/DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <atomic>

namespace kapparo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QString uniqueConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("kapparo-notifier-%1").arg(++counter);
}

QDBusConnection connectTo(const QString &address, const QString &name) {
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    return QDBusConnection::connectToBus(address, name);
}

} // namespace

DesktopNotifier::DesktopNotifier(const QString &busAddress, QObject *parent)
    : QObject(parent), m_connectionName(busAddress.isEmpty() ? QString() : uniqueConnectionName()),
      m_bus(connectTo(busAddress, m_connectionName)) {
    if (!m_bus.isConnected())
        return;
    m_watcher =
        new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        // Our own post starts a service that the bus launches on demand: that is no news.
        if (!m_startedOnDemand || m_postsUnderway == 0)
            Event_Launched();
    });
}

DesktopNotifier::~DesktopNotifier() {
    delete m_watcher;
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool DesktopNotifier::busReachable() const {
    return m_bus.isConnected();
}

bool DesktopNotifier::serviceAvailable() {
    // Questions to the bus itself, which always answers at once.
    QDBusConnectionInterface *bus = m_bus.interface();
    if (!bus)
        return false;
    m_startedOnDemand = bus->activatableServiceNames().value().contains(kService);
    return m_startedOnDemand || bus->isServiceRegistered(kService).value();
}

void DesktopNotifier::post(const QString &applicationName, const GrowlNotification &notification) {
    if (!m_bus.isConnected())
        return;
    // The body is escaped only for a service that reads markup, so ask first. The question also
    // starts a service that the bus launches on demand.
    const QDBusMessage question = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                                 QStringLiteral("GetCapabilities"));
    ++m_postsUnderway;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, applicationName, notification] {
                watcher->deleteLater();
                --m_postsUnderway;
                const QDBusPendingReply<QStringList> capabilities = *watcher;
                if (capabilities.isError() &&
                    capabilities.error().type() == QDBusError::ServiceUnknown)
                    return; // nobody there to show it
                const bool markup = !capabilities.isError() &&
                                    capabilities.value().contains(QStringLiteral("body-markup"));
                send(desktopNotification(applicationName, notification, markup));
            });
}

void DesktopNotifier::send(const DesktopNotification &notification) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << notification.appName << uint(0) << QString() << notification.summary
         << notification.body << QStringList() << notification.hints << notification.expireTimeout;
    // The reply (the notification's number) is of no use; errors are dropped with it.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            &QDBusPendingCallWatcher::deleteLater);
}

} // namespace kapparo
