/*
 * Implements the test helpers for D-Bus notifications. PrivateBus writes service files and a bus
 * configuration into a temporary directory, runs dbus-daemon on it and reads back the address it
 * prints. FakeNotificationService opens its own named connection (to that address, the activation
 * bus or the session bus), exports itself and takes the notification service name in start().
 * Every Notify call is stored in received and passed to onNotify before an id is returned.
 * ReceivedNotification::toJson turns a stored call into one JSON object, with integer hints as
 * numbers.
 */
#include "tests/support/FakeNotificationService.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <atomic>

namespace kapparo::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Each instance needs a distinct connection name, because QDBusConnection shares connections by
// name and the destructor disconnects by that name; the atomic counter gives "...-1", "...-2" and
// so on.
QString uniqueConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("fake-notification-service-%1").arg(++counter);
}

// Order of choice: an explicit address wins, then the activation bus when DBUS_STARTER_ADDRESS is
// set (a bus-started process), and otherwise the session bus.
QDBusConnection connectTo(const QString &address, const QString &name) {
    if (!address.isEmpty())
        return QDBusConnection::connectToBus(address, name);
    if (!qEnvironmentVariableIsEmpty("DBUS_STARTER_ADDRESS"))
        return QDBusConnection::connectToBus(QDBusConnection::ActivationBus, name);
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

// D-Bus bytes and other integers become JSON numbers, everything else its usual JSON form.
QJsonValue jsonValue(const QVariant &value) {
    // Every integer width is folded into one 64-bit number, so a byte hint of 5 is written as the
    // number 5.
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return QJsonValue::fromVariant(value);
    }
}

} // namespace

PrivateBus::PrivateBus(const QMap<QString, QByteArray> &activatable) {
    // Without a temporary directory nothing is written or started, and address() stays empty.
    if (!m_dir.isValid())
        return;
    const QDir dir(m_dir.path());
    // The files go into services/, the same directory the configuration names as its servicedir,
    // so the daemon can find them when a name is first asked for.
    dir.mkdir(QStringLiteral("services"));
    for (auto it = activatable.begin(); it != activatable.end(); ++it) {
        QFile file(dir.filePath(QStringLiteral("services/") + it.key()));
        if (file.open(QIODevice::WriteOnly))
            file.write(it.value());
    }
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    // unix:dir= lets the daemon pick its socket inside the temporary directory, and the policy
    // lets any connection own any name and send anywhere.
    config.write(
        QStringLiteral(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%1/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(m_dir.path())
            .toUtf8());
    config.close();

    // Its complaints (it cannot raise its file limit without privileges) matter only when it
    // fails to start.
    const QString errors = dir.filePath(QStringLiteral("daemon.log"));
    m_daemon.setStandardErrorFile(errors);
    // --nofork keeps the daemon as this QProcess's child, so the destructor can end it;
    // --print-address=1 writes the bus address to its standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // Output is gathered until a full line arrives. If ten seconds pass with no output, the loop
    // ends, and the address may be empty.
    while (m_daemon.waitForReadyRead(10000)) {
        m_address += QString::fromUtf8(m_daemon.readAll());
        if (m_address.contains(u'\n'))
            break;
    }
    // Trimming removes the newline the daemon ends its address with.
    m_address = m_address.trimmed();
    if (m_address.isEmpty()) {
        QFile log(errors);
        log.open(QIODevice::ReadOnly);
        qWarning("dbus-daemon did not start: %s", log.readAll().constData());
    }
}

// Asks the daemon to end first and kills it only if it has not finished within five seconds.
PrivateBus::~PrivateBus() {
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // Services the bus started lose their bus and end on their own.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
}

// The address names a socket in a directory that nothing here creates, so connecting to it fails.
QString absentBusAddress() {
    return QStringLiteral("unix:path=") + QDir::tempPath() +
           QStringLiteral("/kapparo-no-such-bus/socket");
}

// replacesId is widened to qint64 so the whole unsigned range stays a JSON number.
QJsonObject ReceivedNotification::toJson() const {
    QJsonObject hintsObject;
    for (auto it = hints.begin(); it != hints.end(); ++it)
        hintsObject.insert(it.key(), jsonValue(it.value()));
    return {{QStringLiteral("app_name"), appName},
            {QStringLiteral("replaces_id"), qint64(replacesId)},
            {QStringLiteral("app_icon"), appIcon},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("body"), body},
            {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
            {QStringLiteral("hints"), hintsObject},
            {QStringLiteral("expire_timeout"), expireTimeout}};
}

// The initialisation order depends on the header declaring m_connectionName before m_bus, so the
// name is set before connectTo uses it.
FakeNotificationService::FakeNotificationService(const QString &busAddress,
                                                 QStringList capabilities)
    : m_connectionName(uniqueConnectionName()), m_bus(connectTo(busAddress, m_connectionName)),
      m_capabilities(std::move(capabilities)) {}

// The service name is given up before the named connection is closed.
FakeNotificationService::~FakeNotificationService() {
    stop();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

// Calling start again after success returns true. The object is exported before the name is taken,
// so calls that arrive as soon as the name is owned find it.
bool FakeNotificationService::start() {
    if (m_registered)
        return true;
    if (!m_bus.isConnected())
        return false;
    if (!m_bus.registerObject(kPath, this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    m_registered = m_bus.registerService(kService);
    // Undoing the export when the name is taken lets a later start try again cleanly.
    if (!m_registered)
        m_bus.unregisterObject(kPath);
    return m_registered;
}

void FakeNotificationService::stop() {
    if (!m_registered)
        return;
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
    m_registered = false;
}

QStringList FakeNotificationService::GetCapabilities() {
    return m_capabilities;
}

// The call is stored before onNotify runs, so the callback already sees it in received.
uint FakeNotificationService::Notify(const QString &app_name, uint replaces_id,
                                     const QString &app_icon, const QString &summary,
                                     const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int expire_timeout) {
    const ReceivedNotification notification{app_name, replaces_id, app_icon, summary,
                                            body,     actions,     hints,    expire_timeout};
    received << notification;
    if (onNotify)
        onNotify(notification);
    // A non-zero replaces_id comes back unchanged and does not move the counter; otherwise new ids
    // run 1, 2, 3. A call replacing 7 returns 7, and the next new one still gets the next counter
    // value.
    return replaces_id != 0 ? replaces_id : ++m_lastId;
}

void FakeNotificationService::CloseNotification(uint id) {
    // The signal goes out at once, whether or not that id was ever returned.
    emit NotificationClosed(id, 3);
}

// QtDBus turns the non-const reference parameters into extra output arguments that follow the
// return value in the reply.
QString FakeNotificationService::GetServerInformation(QString &vendor, QString &version,
                                                      QString &spec_version) {
    vendor = QStringLiteral("Kapparo tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("fake-notification-service");
}

} // namespace kapparo::test
