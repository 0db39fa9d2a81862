#pragma once

#include "market/MarketPrice.h"
#include "market/PricePlan.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTime>

#include <optional>

namespace kapparo {

// The half hour the plot marks as the current one, with its price.
struct PriceNow {
    double from = 0; // hours from 0:00 of the first day
    double to = 0;
    double price = 0;
    QString label; // "現在 21.00円（16:30〜17:00）"
};

// The area's market price per half hour of a day and the next, beside the reserve plot.
struct PricePlot {
    bool shown = false; // the area has a market price; otherwise there is no plot at all
    QString title; // "市場価格（東京・4月19日〜4月20日）", one day only without the next's
    // Each run of priced half hours as a step line over both days: every half hour's price from
    // its start to its end. x: hours from 0:00 of the first day (0 to 48), y: 円/kWh.
    QList<QList<QPointF>> steps;
    // The user's own price (「あなたの単価」) the same way, on the same axis; none without a plan.
    QList<QList<QPointF>> paidSteps;
    std::optional<PriceNow> now;
    double axisMin = 0; // the price axis, whole steps around every price (0 always on it)
    double axisMax = 10;
    double axisStep = 5;
    QString note;         // instead of the plot when there are no prices
    QString tomorrowNote; // in the next day's half while today's tomorrow is not yet published

    bool hasData() const { return !steps.isEmpty() || !paidSteps.isEmpty(); }
};

// The plot of an area's prices. area is the price columns' name of the area ("東京"), "" where
// the market has none (Okinawa) or the mode draws no price; day the first day drawn; now Japan's
// time when that day is today (the current half hour is marked, and a missing next day is said to
// be not yet published).
PricePlot pricePlot(const QString &area, QDate day, const std::optional<HalfHourPrices> &prices,
                    const std::optional<HalfHourPrices> &nextPrices,
                    std::optional<QTime> now = std::nullopt);

// The plot with the user's own price (paidDay of the area's prices; a time-of-use or flat plan's
// bands even where the area's are missing) drawn beside the area's over the days the plot spans
// (the next day only where the area's next day is given), the axis fitted around both. Nothing
// changes without a plan, or for a plot that is not shown.
PricePlot withPlanPrices(PricePlot plot, const PricePlan &plan,
                         const std::optional<HalfHourPrices> &areaDay,
                         const std::optional<HalfHourPrices> &areaNext);

} // namespace kapparo
