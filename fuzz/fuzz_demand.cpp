// Demand-file bytes as the server sends them: decoded from Shift_JIS, then read by the 2011
// reader, by today's reader and by the reader the text asks for, for the hourly and the
// five-minute figures, and evaluated.
#include "core/WebRetrieval.h"
#include "demand/DemandParser.h"
#include "demand/SolarShare.h"
#include "demand/TodayDemandParser.h"
#include "demand/UsageEvaluation.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const kapparo::DemandParse &parse, const QString &mode) {
    if (parse.linesRead > kapparo::kMaxDemandLines || parse.row < 0)
        std::abort();
    if (parse.row > (mode == u"hour" ? parse.hourly.size() : parse.fiveMinute.size()))
        std::abort();
    for (const kapparo::FiveMinuteRow &row : parse.fiveMinute)
        if (row.minute >= 24 * 60 || (row.actual && !(*row.actual > 0)))
            std::abort();
    if (parse.layout == kapparo::DemandLayout::Today) {
        // Today's hourly rows are normalised, whatever the file holds.
        for (const QStringList &row : parse.hourly)
            if (row.size() != 6)
                std::abort();
        if (parse.fatal || !parse.message.isEmpty())
            std::abort();
    }
    kapparo::evaluateUsage(mode, parse.rowDemand, parse.rowTime, parse.rowDateTime,
                           parse.capacity.value_or(0), 0);
    kapparo::hasPublishedRow(parse);
    kapparo::solarShareLine(kapparo::latestSolarShare(parse));
    kapparo::highestSolarShareLine(kapparo::highestSolarShare(parse), QDate(2026, 2, 5));
    kapparo::frozenStampNote(parse, QDateTime(QDate(2026, 2, 5), QTime(12, 0), QTimeZone::utc()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = kapparo::decodeShiftJis(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QString mode : {QStringLiteral("hour"), QStringLiteral("5min")}) {
        check(kapparo::parseDemand(text, mode), mode);
        check(kapparo::parseTodayDemand(text, mode), mode);
        const kapparo::DemandParse any = kapparo::parseAnyDemand(text, mode, false);
        if (any.layout != kapparo::detectDemandLayout(text) || any.fatal)
            std::abort();
        check(any, mode);
    }
    return 0;
}
