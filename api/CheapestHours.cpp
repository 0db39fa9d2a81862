/*
 * Finds the cheapest contiguous run of half hours from the next half-hour boundary on, and renders
 * it as a Japanese text line or a one-line JSON object. cheapestOfStatus picks the prices from a
 * status document: the plan's own today and tomorrow lists, unless `market` is asked or no plan is
 * set, in which case the document's price object is rebuilt into MarketPrices and sent through
 * cheapestAhead. Both paths end in cheapestAmong, which joins today's 48 half hours with
 * tomorrow's when present and hands the search to cheapestWindow. Each answer carries either a
 * span or a message.
 */
#include "api/CheapestHours.h"

#include "api/StatusDocument.h"
#include "core/Areas.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <vector>

namespace kapparo {

namespace {

// Example: a run of tomorrow's indices 46 to 52 ends at (46 + 6) * 30 = 1560 minutes, written as
// "2:00", while 1440 stays "24:00"; 570 gives "9:30" with the minutes padded to two digits.
QString clockOf(int minutes) {
    // A run's end at midnight is 24:00 as the panel writes it; past it, the next day's clock.
    if (minutes > 24 * 60)
        minutes -= 24 * 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString noMarketError() {
    return QStringLiteral("この地域には市場価格がありません。");
}

QString noPricesError() {
    return QStringLiteral("市場価格を取得できません。");
}

// 48 prices of a status document's list (a null is a half hour without a price); nothing for
// anything else.
std::optional<HalfHourPrices> halfHoursOf(const QJsonValue &value) {
    // A value that is not an array reads as an empty array, so the size check rejects it along
    // with any list of the wrong length; entries that are not numbers stay empty half hours.
    const QJsonArray list = value.toArray();
    if (list.size() != 48)
        return std::nullopt;
    HalfHourPrices prices;
    for (int i = 0; i < 48; ++i)
        if (list.at(i).isDouble())
            prices[std::size_t(i)] = list.at(i).toDouble();
    return prices;
}

// Today's and tomorrow's prices of the area out of a status document, as seen on japanToday.
std::optional<MarketPrices> pricesOfStatus(const QJsonObject &status, QDate japanToday) {
    const QJsonObject price = status.value(QStringLiteral("price")).toObject();
    // An empty area name means the area has no market, so there are no prices to search; a missing
    // or malformed tomorrow list only leaves tomorrowPrices without this area.
    const QString name = priceAreaName(status.value(QStringLiteral("area")).toString());
    const std::optional<HalfHourPrices> today = halfHoursOf(price.value(QStringLiteral("today")));
    if (name.isEmpty() || !today)
        return std::nullopt;
    MarketPrices prices;
    // Stamped with the caller's day; cheapestAhead passes the same date to pricesOfDay.
    prices.today = japanToday;
    prices.todayPrices.insert(name, *today);
    if (const auto tomorrow = halfHoursOf(price.value(QStringLiteral("tomorrow"))))
        prices.tomorrowPrices.insert(name, *tomorrow);
    return prices;
}

// The cheapest run among the rest of today's half hours and tomorrow's where known.
CheapestAnswer cheapestAmong(const HalfHourPrices &today,
                             const std::optional<HalfHourPrices> &tomorrow,
                             const QDateTime &japanNow, int halfHours) {
    // Indices 0 to 47 are today's half hours and 48 to 95 tomorrow's, so a span's `first` counts
    // from today's 0:00 and a run may cross midnight.
    std::vector<std::optional<double>> ahead(today.begin(), today.end());
    if (tomorrow)
        ahead.insert(ahead.end(), tomorrow->begin(), tomorrow->end());
    // From the next half-hour boundary: at 10:10 the run starts at 10:30 at the earliest.
    const QTime time = japanNow.time();
    // Any second or millisecond past the minute counts as a further minute. At 10:30:00.000, 630 /
    // 30 gives index 21, so the run may start at 10:30 itself; at 10:30:05, (631 + 29) / 30 = 22,
    // so the earliest start is 11:00.
    const int minutes = time.hour() * 60 + time.minute() + (time.second() || time.msec() ? 1 : 0);
    const int from = (minutes + 29) / 30;
    const std::optional<PriceWindow> window = cheapestWindow(ahead, halfHours, from);
    // The length is written in hours and minutes: 7 half hours read as 3時間30分.
    if (!window)
        return {
            std::nullopt,
            QStringLiteral(
                "発表されている市場価格が足りません（%1時間%2分の連続した時間帯がありません）。")
                .arg(halfHours / 2)
                .arg(halfHours % 2 ? 30 : 0)};
    // rankedBy is left empty here; only cheapestOfStatus sets it, and only where a plan is set.
    return {CheapestSpan{japanNow.date(), window->first, halfHours, window->mean, std::nullopt},
            QString()};
}

QString rankedByText(std::optional<RankedBy> rankedBy) {
    if (!rankedBy)
        return {};
    return *rankedBy == RankedBy::Plan ? QStringLiteral("・あなたの単価")
                                       : QStringLiteral("・市場価格");
}

} // namespace

// The legacy area key and areas without a market name get the no-market message; prices that
// pricesOfDay does not give for today's date, or that lack this area's today list, get the
// no-prices message.
CheapestAnswer cheapestAhead(const std::optional<MarketPrices> &prices, const QString &areaKey,
                             const QDateTime &japanNow, int halfHours) {
    const QString name = priceAreaName(areaKey);
    if (name.isEmpty() || areaKey == kLegacyAreaKey)
        return {std::nullopt, noMarketError()};
    const std::optional<MarketPrices> current = pricesOfDay(prices, japanNow.date());
    const auto todays =
        current ? current->todayPrices.constFind(name) : AreaPrices::const_iterator();
    if (!current || todays == current->todayPrices.cend())
        return {std::nullopt, noPricesError()};
    std::optional<HalfHourPrices> tomorrow;
    if (const auto found = current->tomorrowPrices.constFind(name);
        found != current->tomorrowPrices.cend())
        tomorrow = *found;
    return cheapestAmong(*todays, tomorrow, japanNow, halfHours);
}

CheapestAnswer cheapestOfStatus(const QJsonObject &status, const QDateTime &japanNow, int halfHours,
                                bool market) {
    const QString areaKey = status.value(QStringLiteral("area")).toString();
    const QJsonValue planValue = status.value(QStringLiteral("plan"));
    const bool planSet = planValue.isObject();
    CheapestAnswer answer;
    // The plan path: the user's own prices, already in the document as 48-entry lists.
    if (planSet && !market) {
        const QJsonObject plan = planValue.toObject();
        const std::optional<HalfHourPrices> today =
            halfHoursOf(plan.value(QStringLiteral("today")));
        // Only a market-linked plan can be without today's prices: the market's are missing.
        if (!today)
            return {std::nullopt,
                    priceAreaName(areaKey).isEmpty() ? noMarketError() : noPricesError()};
        answer = cheapestAmong(*today, halfHoursOf(plan.value(QStringLiteral("tomorrow"))),
                               japanNow, halfHours);
    } else {
        // Also reached with a plan set when `market` asks for the area's price.
        answer =
            cheapestAhead(pricesOfStatus(status, japanNow.date()), areaKey, japanNow, halfHours);
    }
    // A span is labelled only when a plan exists, so the caller can tell which of the two prices
    // ranked it.
    if (planSet && answer.span)
        answer.span->rankedBy = market ? RankedBy::Market : RankedBy::Plan;
    return answer;
}

// Example: first 52 with 6 half hours is tomorrow, (52 % 48) * 30 = 120 minutes, giving "明日 2:00"
// to 5:00.
QString cheapestText(const CheapestSpan &span) {
    // The day is named: a run of tomorrow's prices reads the same clock as one of today's.
    return (span.first < 48 ? QStringLiteral("今日 ") : QStringLiteral("明日 ")) +
           clockOf((span.first % 48) * 30) + QChar(0x301C) +
           clockOf((span.first % 48 + span.halfHours) * 30) + QStringLiteral("（平均 ") +
           priceText(span.mean) + rankedByText(span.rankedBy) + u'）';
}

// Unlike the text, the JSON keeps the full index from span.day, and japanIsoText rolls it over:
// first 52 gives 1560 minutes, the next day's 2:00. The mean is rounded to hundredths.
QByteArray cheapestJson(const CheapestSpan &span) {
    QJsonObject json{
        {QStringLiteral("start"), japanIsoText(span.day, span.first * 30)},
        {QStringLiteral("end"), japanIsoText(span.day, (span.first + span.halfHours) * 30)},
        {QStringLiteral("mean_yen_per_kwh"), std::round(span.mean * 100.0) / 100.0},
    };
    if (span.rankedBy)
        json[QStringLiteral("ranked_by")] =
            *span.rankedBy == RankedBy::Plan ? QStringLiteral("plan") : QStringLiteral("market");
    return QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace kapparo
