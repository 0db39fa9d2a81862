#include "api/CheapestHours.h"

#include "api/StatusDocument.h"
#include "core/Areas.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <vector>

namespace kapparo {

namespace {

QString clockOf(int minutes) {
    // A run's end at midnight is 24:00 as the panel writes it; past it, the next day's clock.
    if (minutes > 24 * 60)
        minutes -= 24 * 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

CheapestAnswer cheapestAhead(const std::optional<MarketPrices> &prices, const QString &areaKey,
                             const QDateTime &japanNow, int halfHours) {
    const QString name = priceAreaName(areaKey);
    if (name.isEmpty() || areaKey == kLegacyAreaKey)
        return {std::nullopt, QStringLiteral("この地域には市場価格がありません。")};
    const QDate today = japanNow.date();
    const std::optional<MarketPrices> current = pricesOfDay(prices, today);
    const auto todays =
        current ? current->todayPrices.constFind(name) : AreaPrices::const_iterator();
    if (!current || todays == current->todayPrices.cend())
        return {std::nullopt, QStringLiteral("市場価格を取得できません。")};
    std::vector<std::optional<double>> ahead(todays->begin(), todays->end());
    if (const auto tomorrow = current->tomorrowPrices.constFind(name);
        tomorrow != current->tomorrowPrices.cend())
        ahead.insert(ahead.end(), tomorrow->begin(), tomorrow->end());
    // From the next half-hour boundary: at 10:10 the run starts at 10:30 at the earliest.
    const QTime time = japanNow.time();
    const int minutes = time.hour() * 60 + time.minute() + (time.second() || time.msec() ? 1 : 0);
    const int from = (minutes + 29) / 30;
    const std::optional<PriceWindow> window = cheapestWindow(ahead, halfHours, from);
    if (!window)
        return {
            std::nullopt,
            QStringLiteral(
                "発表されている市場価格が足りません（%1時間%2分の連続した時間帯がありません）。")
                .arg(halfHours / 2)
                .arg(halfHours % 2 ? 30 : 0)};
    return {CheapestSpan{today, window->first, halfHours, window->mean}, QString()};
}

QString cheapestText(const CheapestSpan &span) {
    // The day is named: a run of tomorrow's prices reads the same clock as one of today's.
    return (span.first < 48 ? QStringLiteral("今日 ") : QStringLiteral("明日 ")) +
           clockOf((span.first % 48) * 30) + QChar(0x301C) +
           clockOf((span.first % 48 + span.halfHours) * 30) + QStringLiteral("（平均 ") +
           priceText(span.mean) + u'）';
}

QByteArray cheapestJson(const CheapestSpan &span) {
    const QJsonObject json{
        {QStringLiteral("start"), japanIsoText(span.day, span.first * 30)},
        {QStringLiteral("end"), japanIsoText(span.day, (span.first + span.halfHours) * 30)},
        {QStringLiteral("mean_yen_per_kwh"), std::round(span.mean * 100.0) / 100.0},
    };
    return QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace kapparo
