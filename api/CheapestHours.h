#pragma once

#include "market/MarketPrice.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kapparo {

// The contiguous run of half hours with the lowest mean price among those that start from the
// next half-hour boundary on (the rest of today, then tomorrow once published), the earliest on a
// tie.
struct CheapestSpan {
    QDate day;     // Japan's day of the first half hour's index 0
    int first = 0; // half-hour index from that day's 0:00 (48 and on: the next day)
    int halfHours = 0;
    double mean = 0; // 円/kWh
};
struct CheapestAnswer {
    std::optional<CheapestSpan> span;
    QString error; // why there is none, for standard error
};
CheapestAnswer cheapestAhead(const std::optional<MarketPrices> &prices, const QString &areaKey,
                             const QDateTime &japanNow, int halfHours);

// "明日 9:30〜12:30（平均 0.01円）", "今日 12:00〜12:30（平均 …）", named by the day of its start
// (a run past midnight: "今日 23:00〜1:00（平均 …）").
QString cheapestText(const CheapestSpan &span);
// {"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T12:30:00+09:00","mean_yen_per_kwh":0.01}
// on one line with a final newline.
QByteArray cheapestJson(const CheapestSpan &span);

} // namespace kapparo
