#include "demand/SolarShare.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

std::optional<double> numberOf(const QString &field) {
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString sourceName(bool withWind) {
    return withWind ? QStringLiteral("太陽光・風力") : QStringLiteral("太陽光");
}

} // namespace

std::optional<SolarShare> shareOfRow(const QStringList &row, bool withWind) {
    if (row.size() <= kFiveWind)
        return std::nullopt;
    const QString time = row[kFiveTime];
    if (const std::optional<double> own = numberOf(row[kFiveSolarShare]))
        return SolarShare{int(std::clamp(std::floor(*own), -1.0e6, 1.0e6)), time, withWind};
    const std::optional<double> actual = numberOf(row[kFiveActual]);
    const std::optional<double> solar = numberOf(row[kFiveSolar]);
    const std::optional<double> wind =
        withWind ? numberOf(row[kFiveWind]) : std::optional<double>(0.0);
    if (!actual || !solar || !wind || *actual <= 0)
        return std::nullopt;
    // Clamped: a broken file must not overflow the conversion.
    const double percent = std::floor((*solar + *wind) / *actual * 100.0);
    return SolarShare{int(std::clamp(percent, -1.0e6, 1.0e6)), time, withWind};
}

std::optional<SolarShare> latestSolarShare(const DemandParse &parse) {
    if (!parse.solarColumn)
        return std::nullopt;
    for (qsizetype i = parse.fiveMinute.size(); i > 0; --i)
        if (auto share = shareOfRow(parse.fiveMinute[i - 1], parse.windColumn))
            return share;
    return std::nullopt;
}

std::optional<SolarShare> highestSolarShare(const DemandParse &parse) {
    if (!parse.solarColumn)
        return std::nullopt;
    std::optional<SolarShare> best;
    for (const QStringList &row : parse.fiveMinute)
        if (auto share = shareOfRow(row, parse.windColumn);
            share && (!best || share->percent > best->percent))
            best = share;
    return best;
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

QString highestSolarShareLine(const std::optional<SolarShare> &share) {
    if (!share)
        return {};
    return QStringLiteral("今日の%1の最高 %2%（%3）")
        .arg(sourceName(share->withWind))
        .arg(share->percent)
        .arg(share->time);
}

} // namespace kapparo
