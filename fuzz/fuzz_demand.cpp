// Demand-file bytes as the server sends them: decoded from Shift_JIS, then parsed for the
// hourly and the five-minute figures.
#include "core/WebRetrieval.h"
#include "demand/DemandParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = kapparo::decodeShiftJis(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString mode : {QStringLiteral("hour"), QStringLiteral("5min")}) {
        const kapparo::DemandParse parse = kapparo::parseDemand(text, mode);
        if (parse.linesRead > kapparo::kMaxDemandLines)
            std::abort();
    }
    return 0;
}
