#pragma once

#include "market/MarketPrice.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kapparo {

// The contiguous run of half hours with the lowest mean price among those that start from the
// next half-hour boundary on (the rest of today, then tomorrow once published), the earliest on a
// tie.
// The price a run was ranked by: the user's own (a plan is set) or the area's.
enum class RankedBy { Market, Plan };
struct CheapestSpan {
    QDate day;     // Japan's day of the first half hour's index 0
    int first = 0; // half-hour index from that day's 0:00 (48 and on: the next day)
    int halfHours = 0;
    double mean = 0; // 円/kWh
    // Said only where a plan is set: without one there is only the area's price.
    std::optional<RankedBy> rankedBy;
};
struct CheapestAnswer {
    std::optional<CheapestSpan> span;
    QString error; // why there is none, for standard error
};
CheapestAnswer cheapestAhead(const std::optional<MarketPrices> &prices, const QString &areaKey,
                             const QDateTime &japanNow, int halfHours);

// The same among a status document's half hours (`kapparo --cheapest`): by the user's price where
// the document has a plan, unless `market` asks for the area's; where a plan is set, the span
// names the price it was ranked by. A flat plan makes every run equal: the earliest.
CheapestAnswer cheapestOfStatus(const QJsonObject &status, const QDateTime &japanNow, int halfHours,
                                bool market);

// "明日 9:30〜12:30（平均 0.01円）", "今日 12:00〜12:30（平均 …）", named by the day of its start
// (a run past midnight: "今日 23:00〜1:00（平均 …）"); where a plan is set, the price it was
// ranked by: "明日 10:00〜13:00（平均 21.34円・あなたの単価）", "…（平均 0.01円・市場価格）".
QString cheapestText(const CheapestSpan &span);
// {"start":"2026-04-19T09:30:00+09:00","end":"2026-04-19T12:30:00+09:00","mean_yen_per_kwh":0.01}
// on one line with a final newline; where a plan is set, "ranked_by": "plan" or "market".
QByteArray cheapestJson(const CheapestSpan &span);

} // namespace kapparo
