// Window1's threshold notices: the user's lines on the price and on the mix's CO2, said once when
// a figure reaches them, whatever area and restart come in between.
#include "ui/Window1.h"

#include "core/OwnSettings.h"
#include "market/PriceThreshold.h"

namespace kapparo {

void Window1::checkThresholds() {
    if (m_area.isLegacy() || Systemmode != u"Mac")
        return;
    const QString folder = m_services.prefFolder;
    const ThresholdLines lines = readThresholdLines(folder);
    if (!lines.any())
        return;
    const QDateTime japanNow = japanTime(m_services.clock->now());
    ThresholdReading reading =
        priceThresholdReading(m_plan, m_prices, m_area.key, m_area.label, japanNow);
    // The mix's latest half hour counts on its own day only: yesterday's last one is not today's.
    if (const std::optional<MixHalfHour> latest = latestMixHalfHour(m_mix, japanNow);
        latest && latest->day == reading.day) {
        reading.co2HalfHour = latest->index;
        reading.co2Grams = co2Intensity(latest->mix);
    }
    const QString kept = readOwnSetting(folder, own::kThresholdState);
    const ThresholdOutcome outcome =
        kapparo::checkThresholds(areaThresholdState(kept, m_area.key, reading.day), lines, reading);
    // Kept before anything is said, so that nothing is said twice; while notifications are off
    // the crossing is taken as seen and nothing waits to be said once they are back on.
    const QString next = withAreaThresholdState(kept, outcome.state);
    if (next != kept)
        writeOwnSetting(folder, own::kThresholdState, next);
    if (PrefSet.value(2) != u"1")
        return;
    for (const ThresholdNotice &notice : outcome.notices)
        PushGrowl(notice.summary, notice.body);
}

} // namespace kapparo
