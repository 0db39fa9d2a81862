/*
 * Builds the status document from the source function and offers it on the session bus, where
 * StatusAdaptor's getters read the service's current document. update rebuilds the document and
 * compares its JSON with the last one. On a change it sends one PropertiesChanged holding only the
 * differing properties, then AlertChanged if the level moved, then documentChanged. requestRefresh
 * limits calls from the bus and runs the refresh later from the event loop. PropertiesChanged goes
 * out only after registerOn has succeeded.
 */
#include "api/StatusService.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVariantMap>

#include <cmath>

namespace kapparo {

namespace {

// The properties as D-Bus gives them: NaN equals NaN here, so an unknown price stays unchanged.
QVariantMap propertiesOf(const StatusDocument &document, const QByteArray &json) {
    return {
        {QStringLiteral("Area"), document.area()},
        {QStringLiteral("UsagePercent"), document.usagePercent()},
        {QStringLiteral("Updated"), document.updated()},
        {QStringLiteral("AlertLevel"), document.alertLevel()},
        {QStringLiteral("AlertText"), document.alertText()},
        {QStringLiteral("PriceNow"), document.priceNow()},
        {QStringLiteral("PlanPriceNow"), document.planPriceNow()},
        {QStringLiteral("Co2Intensity"), document.co2Intensity()},
        {QStringLiteral("StatusJson"), QString::fromUtf8(json).trimmed()},
    };
}

// Two NaN doubles count as equal; every other pair falls back to QVariant equality.
bool sameValue(const QVariant &a, const QVariant &b) {
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double &&
        std::isnan(a.toDouble()) && std::isnan(b.toDouble()))
        return true;
    return a == b;
}

} // namespace

StatusService::StatusService(std::function<StatusInput()> source, std::function<void()> refresh,
                             QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_refresh(std::move(refresh)) {
    // The first document is built at once, so properties read before any update already hold
    // values.
    m_document = statusDocument(m_source());
    m_json = m_document.toJson();
    new StatusAdaptor(this);
}

// Undoes only a registration that fully succeeded.
StatusService::~StatusService() {
    if (m_registered) {
        m_bus.unregisterService(kStatusService);
        m_bus.unregisterObject(kStatusPath);
    }
}

bool StatusService::registerOn(const QDBusConnection &bus) {
    if (!bus.isConnected())
        return false;
    m_bus = bus;
    // The object first: a client that sees the name appear finds the object there.
    if (!m_bus.registerObject(kStatusPath, this))
        return false;
    // If the name is taken, the object is removed again, so a failed registration leaves nothing
    // on the bus.
    if (!m_bus.registerService(kStatusService)) {
        m_bus.unregisterObject(kStatusPath);
        return false;
    }
    m_registered = true;
    return true;
}

void StatusService::update() {
    const StatusDocument document = statusDocument(m_source());
    const QByteArray json = document.toJson();
    // Byte-equal JSON means nothing changed: no bus signal and no Qt signal goes out.
    if (json == m_json)
        return;
    // The old properties must be taken before m_document is overwritten just below.
    const QVariantMap before = propertiesOf(m_document, m_json);
    const QVariantMap after = propertiesOf(document, json);
    const bool alertMoved = document.alertLevel() != m_document.alertLevel();
    m_document = document;
    m_json = json;

    if (m_registered) {
        // Qt sends no PropertiesChanged for an adaptor's properties: one signal per refresh,
        // with every property that changed.
        QVariantMap changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!sameValue(before.value(it.key()), it.value()))
                changed.insert(it.key(), it.value());
        QDBusMessage signal = QDBusMessage::createSignal(
            kStatusPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        // The arguments are the interface name, the changed map and an empty list of invalidated
        // properties.
        signal << kStatusInterface << changed << QStringList();
        m_bus.send(signal);
    }
    if (alertMoved)
        emit AlertChanged(m_document.alertLevel(), m_document.alertText());
    emit documentChanged();
}

bool StatusService::requestRefresh() {
    const qint64 now = m_msecs ? m_msecs() : QDeadlineTimer::current().deadline();
    // With the last accepted call at 10 000 ms, a call at 50 000 is refused because 40 000 < 60
    // 000, and a call at 70 000 passes. A refused call does not move the window. The first call
    // always passes.
    if (m_lastRefresh && now - *m_lastRefresh < kRefreshSpacingMs)
        return false;
    m_lastRefresh = now;
    // After the call's reply: the refresh waits for its downloads in a local event loop.
    QTimer::singleShot(0, this, [this] { m_refresh(); });
    return true;
}

StatusAdaptor::StatusAdaptor(StatusService *service)
    : QDBusAbstractAdaptor(service), m_service(service) {
    // Signals reach the bus only through the explicit connection below, so AlertChanged is the
    // only one relayed.
    setAutoRelaySignals(false);
    connect(service, &StatusService::AlertChanged, this, &StatusAdaptor::AlertChanged);
}

} // namespace kapparo
