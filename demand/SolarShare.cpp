/*
 * Works out how much of demand solar output met, with wind added when the table has a wind column,
 * from five-minute rows, and formats it for display. percentOfRow prefers the operator's own
 * percentage and otherwise computes one; shareOfRow wraps it with the row's time and date.
 * latestSolarShare scans the rows backwards and highestSolarShare scans them forwards. The three
 * text functions turn a share into a line or a table cell.
 */
#include "demand/SolarShare.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

QString sourceName(bool withWind) {
    return withWind ? QStringLiteral("太陽光・風力") : QStringLiteral("太陽光");
}

// A row whose time did not read gives no share.
std::optional<int> percentOfRow(const FiveMinuteRow &row, bool withWind) {
    if (row.minute < 0)
        return std::nullopt;
    // The operator's own figure wins even when the actual figure is missing; it is floored and
    // clamped like a computed one.
    if (row.solarShare)
        return int(std::clamp(std::floor(*row.solarShare), -1.0e6, 1.0e6));
    // Without a wind column, wind counts as 0; with one, a row missing wind gives nothing.
    // Example: solar 250, wind 30, actual 2000 gives floor(280/2000×100) = 14.
    const std::optional<double> wind = withWind ? row.wind : std::optional<double>(0.0);
    if (!row.actual || !row.solar || !wind || *row.actual <= 0)
        return std::nullopt;
    // Clamped: a broken file must not overflow the conversion.
    const double percent = std::floor((*row.solar + *wind) / *row.actual * 100.0);
    return int(std::clamp(percent, -1.0e6, 1.0e6));
}

} // namespace

std::optional<SolarShare> shareOfRow(const FiveMinuteRow &row, bool withWind) {
    if (const std::optional<int> percent = percentOfRow(row, withWind))
        return SolarShare{*percent, row.timeText(), withWind, row.date};
    return std::nullopt;
}

std::optional<SolarShare> latestSolarShare(const DemandParse &parse) {
    if (!parse.solarColumn)
        return std::nullopt;
    // Going back from the last row skips later rows that are not yet published.
    for (qsizetype i = parse.fiveMinute.size(); i > 0; --i)
        if (auto share = shareOfRow(parse.fiveMinute[i - 1], parse.windColumn))
            return share;
    return std::nullopt;
}

std::optional<SolarShare> highestSolarShare(const DemandParse &parse) {
    if (!parse.solarColumn)
        return std::nullopt;
    const FiveMinuteRow *best = nullptr;
    int bestPercent = 0;
    // The comparison is strict, so the earliest of equal highs is kept.
    for (const FiveMinuteRow &row : parse.fiveMinute)
        if (const std::optional<int> percent = percentOfRow(row, parse.windColumn);
            percent && (!best || *percent > bestPercent)) {
            best = &row;
            bestPercent = *percent;
        }
    return best ? shareOfRow(*best, parse.windColumn) : std::nullopt;
}

QString solarShareLine(const std::optional<SolarShare> &share) {
    if (!share)
        return {};
    return QStringLiteral("%1 %2%（%3・需要に対する割合）")
        .arg(sourceName(share->withWind))
        .arg(share->percent)
        .arg(share->time);
}

QString solarShareCell(const std::optional<SolarShare> &share) {
    if (!share)
        return {};
    // The column is the sun's: only a share with wind names what it adds up.
    return (share->withWind ? sourceName(true) + u' ' : QString()) +
           QStringLiteral("%1%（%2）").arg(share->percent).arg(share->time);
}

QString highestSolarShareLine(const std::optional<SolarShare> &share, QDate japanToday) {
    if (!share)
        return {};
    // Example: a share dated 2/5, seen on 2/6, reads "2月5日"; a share with no date reads "今日".
    const QString day =
        !share->date.isValid() || share->date == japanToday
            ? QStringLiteral("今日")
            : QStringLiteral("%1月%2日").arg(share->date.month()).arg(share->date.day());
    return QStringLiteral("%1の%2の最高 %3%（%4）")
        .arg(day, sourceName(share->withWind))
        .arg(share->percent)
        .arg(share->time);
}

} // namespace kapparo
