// Market price file bytes as the exchange (or anything in its place) sends them: read for a day
// of the file, the day after it and a day it lacks, then every text made of them.
#include "market/MarketPrice.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const std::optional<kapparo::MarketPrices> &prices, const QDateTime &at) {
    if (prices && (prices->today != at.date() || prices->todayPrices.isEmpty()))
        std::abort();
    for (const QString key : {QStringLiteral("tokyo"), QStringLiteral("okinawa")}) {
        if (kapparo::priceLine(prices, key, QStringLiteral("東京エリア"), at).isEmpty())
            std::abort();
        kapparo::cheapestHoursLine(prices, key);
        kapparo::tomorrowPriceNotice(prices, key, QStringLiteral("東京エリア"));
        kapparo::currentPriceCell(prices, key, at);
        kapparo::cheapestBandCell(prices, key);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QTimeZone japan(9 * 3600);
    for (const QDate day : {QDate(2026, 4, 18), QDate(2026, 4, 19), QDate(2027, 3, 31)}) {
        const QDateTime at(day, QTime(16, 40), japan);
        check(kapparo::readMarketPrices(bytes, bytes, day), at);
        if (const auto file = kapparo::readPriceFile(bytes, day, day.addDays(1)))
            for (auto it = file->days.cbegin(); it != file->days.cend(); ++it)
                if (it.key() < day || it.key() > day.addDays(1))
                    std::abort();
    }
    return 0;
}
