#include "demand/SupplyAlert.h"

namespace kapparo {

Severity usageSeverity(double) { return Severity::Stable; }
Severity reserveSeverity(double) { return Severity::Stable; }
QString usageLevelText(Severity) { return {}; }
QString reserveLevelText(Severity) { return {}; }
QColor severityColour(Severity) { return Qt::green; }
QString horizonText(Horizon) { return {}; }
AlertThreshold alertThresholdFromText(const QString &) { return kDefaultAlertThreshold; }
QString alertThresholdText(AlertThreshold) { return QStringLiteral("2"); }
QList<QString> alertThresholdLabels() { return {}; }
QString alertStateText(const AlertState &) { return {}; }
AlertState alertStateFromText(const QString &) { return {}; }
AlertDecision decideAlerts(const AlertState &state, const std::array<HorizonReading, 3> &,
                           AlertThreshold, QDate) {
    return {{}, state};
}
QString usageReasonLine(const HorizonReading &, Horizon) { return {}; }
QString reserveReasonLine(const HorizonReading &) { return {}; }
OutlookPanel outlookPanel(const QString &, const QString &, const DemandOutlook &,
                          const std::optional<AreaReserve> &, const QDateTime &) {
    return {};
}
std::array<HorizonReading, 3> horizonReadings(std::optional<double>, const QString &,
                                              const DemandOutlook &,
                                              const std::optional<AreaReserve> &,
                                              const QString &, const QDateTime &) {
    return {};
}

} // namespace kapparo
