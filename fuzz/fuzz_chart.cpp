// Demand-file bytes as the server sends them, read in both modes and turned into the chart of the
// day, with the text under the pointer across the whole time axis and beyond its ends.
#include "core/WebRetrieval.h"
#include "demand/DemandChart.h"
#include "demand/TodayDemandParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = kapparo::decodeShiftJis(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString mode : {QStringLiteral("hour"), QStringLiteral("5min")}) {
        kapparo::DemandParse parse = kapparo::parseAnyDemand(text, mode, true);
        if (parse.fatal)
            continue;
        const qint32 capacity = parse.capacity.value_or(0);
        const kapparo::DemandChart chart = kapparo::demandChart({std::move(parse), mode, capacity});
        if (!(chart.axisMax > 0 && chart.axisStep > 0 && std::isfinite(chart.axisMax)) ||
            chart.hasData() == !chart.note.isEmpty())
            std::abort();
        for (double hour = -0.5; hour <= 24.5; hour += 0.25)
            kapparo::chartToolTip(chart, hour);
    }
    return 0;
}
