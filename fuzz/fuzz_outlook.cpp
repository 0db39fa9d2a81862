// Demand-file bytes as the server sends them, decoded from Shift_JIS: the outlook blocks read,
// then turned into the panel's lines, the alert rule's readings and one decision of the rule.
#include "core/WebRetrieval.h"
#include "demand/DemandOutlook.h"
#include "demand/SupplyAlert.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const kapparo::PeakForecast &peak) {
    // A peak is published with a usage above 0 or holds nothing at all.
    if (peak.published()
            ? *peak.usagePercent <= 0 || !peak.supply || *peak.supply <= 0
            : peak.supply || peak.expected || peak.reservePercent || !peak.band.isEmpty())
        std::abort();
    if (!peak.band.isEmpty() && kapparo::normalisedBand(peak.band) != peak.band)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = kapparo::decodeShiftJis(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const kapparo::DemandOutlook outlook = kapparo::readDemandOutlook(text);
    for (const kapparo::DayOutlook *day : {&outlook.today, &outlook.tomorrow}) {
        check(day->usagePeak);
        check(day->demandPeak);
    }
    if (outlook.highestUsage ? *outlook.highestUsage <= 0 : !outlook.highestUsageBand.isEmpty())
        std::abort();

    const QDateTime now(QDate(2026, 2, 5), QTime(16, 10), QTimeZone(9 * 3600));
    const kapparo::OutlookPanel panel =
        kapparo::outlookPanel(QStringLiteral("東京エリア"),
                              QStringLiteral("東京電力パワーグリッド"), outlook, std::nullopt, now);
    for (const kapparo::OutlookLine &line : panel.lines)
        if (line.text.isEmpty())
            std::abort();
    const auto readings = kapparo::horizonReadings(outlook.highestUsage, QString(), outlook,
                                                   std::nullopt, QStringLiteral("東京"), now);
    const kapparo::AlertDecision decision = kapparo::decideAlerts(
        {}, readings, kapparo::AlertThreshold::SomewhatTight, now.date(), QStringLiteral("tokyo"));
    for (const kapparo::AlertNotice &notice : decision.notices)
        if (notice.summary.isEmpty() || notice.body.isEmpty())
            std::abort();
    return 0;
}
