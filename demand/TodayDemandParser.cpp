#include "demand/TodayDemandParser.h"

namespace kapparo {

// Placeholder until today's reader lands: every text goes to the 2011 reader.
DemandLayout detectDemandLayout(const QString &) {
    return DemandLayout::Y2011;
}

DemandParse parseTodayDemand(const QString &, const QString &) {
    DemandParse result;
    result.layout = DemandLayout::Unknown;
    return result;
}

DemandParse parseAnyDemand(const QString &text, const QString &tepcomode, bool legacyFallback) {
    const DemandLayout layout = detectDemandLayout(text);
    if (layout == DemandLayout::Today)
        return parseTodayDemand(text, tepcomode);
    if (layout == DemandLayout::Unknown && !legacyFallback) {
        DemandParse result;
        result.layout = DemandLayout::Unknown;
        return result;
    }
    DemandParse result = parseDemand(text, tepcomode);
    result.peakSupply = result.capacity;
    return result;
}

} // namespace kapparo
