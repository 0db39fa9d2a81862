#pragma once

#include "api/StatusDocument.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

namespace kapparo {

inline const QString kStatusService = QStringLiteral("com.brisklane.Kapparo");
inline const QString kStatusPath = QStringLiteral("/com/brisklane/Kapparo");
inline const QString kStatusInterface = QStringLiteral("com.brisklane.Kapparo.Status");

// The status document of the running program, kept up to date after each refresh, and offered on
// the session bus. Nothing on it changes a setting, a file or a place's outage group.
class StatusService : public QObject {
    Q_OBJECT
public:
    // source gives what the window shows; refresh asks for a refresh as 「手動更新」 does.
    StatusService(std::function<StatusInput()> source, std::function<void()> refresh,
                  QObject *parent = nullptr);
    ~StatusService() override;

    const StatusDocument &document() const { return m_document; }
    QByteArray json() const { return m_json; }

    // Registers the object, then the service name, on the bus. False when there is no such bus
    // or the name is taken; the program runs on without it.
    bool registerOn(const QDBusConnection &bus);

    // Makes the document anew from the source; when it changed, one PropertiesChanged with what
    // changed, AlertChanged when the alert's level did, and documentChanged.
    void update();

    // At most one refresh a minute; more are ignored. True when the refresh was asked for.
    bool requestRefresh();
    static constexpr qint64 kRefreshSpacingMs = 60 * 1000;
    // The clock the minute is measured on, in milliseconds; the monotonic clock unless set.
    void setClock(std::function<qint64()> msecs) { m_msecs = std::move(msecs); }

signals:
    void documentChanged();
    void AlertChanged(const QString &level, const QString &text);

private:
    std::function<StatusInput()> m_source;
    std::function<void()> m_refresh;
    StatusDocument m_document;
    QByteArray m_json;
    std::function<qint64()> m_msecs;
    std::optional<qint64> m_lastRefresh;
    QDBusConnection m_bus{QString()};
    bool m_registered = false;
};

// The interface com.brisklane.Kapparo.Status (api/com.brisklane.Kapparo.Status.xml).
class StatusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.brisklane.Kapparo.Status")
    Q_PROPERTY(QString Area READ area)
    Q_PROPERTY(double UsagePercent READ usagePercent)
    Q_PROPERTY(QString Updated READ updated)
    Q_PROPERTY(QString AlertLevel READ alertLevel)
    Q_PROPERTY(QString AlertText READ alertText)
    Q_PROPERTY(double PriceNow READ priceNow)
    Q_PROPERTY(double PlanPriceNow READ planPriceNow)
    Q_PROPERTY(int Co2Intensity READ co2Intensity)
    Q_PROPERTY(QString StatusJson READ statusJson)
public:
    explicit StatusAdaptor(StatusService *service);

    QString area() const { return m_service->document().area(); }
    double usagePercent() const { return m_service->document().usagePercent(); }
    QString updated() const { return m_service->document().updated(); }
    QString alertLevel() const { return m_service->document().alertLevel(); }
    QString alertText() const { return m_service->document().alertText(); }
    double priceNow() const { return m_service->document().priceNow(); }
    double planPriceNow() const { return m_service->document().planPriceNow(); }
    int co2Intensity() const { return m_service->document().co2Intensity(); }
    QString statusJson() const { return QString::fromUtf8(m_service->json()).trimmed(); }

public slots:
    void Refresh() { m_service->requestRefresh(); }

signals:
    void AlertChanged(const QString &level, const QString &text);

private:
    StatusService *m_service;
};

} // namespace kapparo
