/*
 * Builds the data for a price chart: step lines of an area's half-hour prices over today and
 * tomorrow, on an hour axis of 0 to 48, with a fitted value axis, a title, the current half hour
 * and notes. pricePlot makes the base plot. withPlanPrices adds the user's paid prices as a second
 * set of step lines and refits the axis over both sets.
 */
#include "market/PricePlot.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

QString dayText(QDate day) {
    return QStringLiteral("%1月%2日").arg(day.month()).arg(day.day());
}

// Label steps of 1, 2 or 5 times a power of ten (1 円 at least), at most eight of them over the
// prices; the axis ends one step or less beyond the highest and, below 0, the lowest.
void fitAxis(PricePlot &plot, double lowest, double highest) {
    // Example: prices from 0 to 37 give raw 4.625 with magnitude 1; 1 and 2 fall short, so the
    // step is 5, and axisMax is (7 + 1) × 5 = 40.
    const double raw = (highest - lowest) / 8;
    double step = 1;
    if (raw > 1) {
        const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
        // Used when none of 1, 2 or 5 reaches raw: raw 7 gives a step of 10.
        step = magnitude * 10;
        for (const double m : {1.0, 2.0, 5.0})
            if (m * magnitude >= raw) {
                step = m * magnitude;
                break;
            }
    }
    plot.axisStep = step;
    // A highest price that is an exact multiple still gets one step above it: 40 with step 5 gives
    // 45.
    plot.axisMax = (std::floor(highest / step) + 1) * step;
    // A lowest price of −3 with step 5 gives an axisMin of −5.
    plot.axisMin = lowest < 0 ? -(std::floor(-lowest / step) + 1) * step : 0;
}

// Each run of priced half hours of a day and the next as a step line, widening [lowest, highest]
// around the prices.
QList<QList<QPointF>> stepLines(const std::optional<HalfHourPrices> &prices,
                                const std::optional<HalfHourPrices> &nextPrices, double &lowest,
                                double &highest) {
    QList<QList<QPointF>> steps;
    const std::optional<HalfHourPrices> *days[] = {&prices, &nextPrices};
    for (int d = 0; d < 2; ++d) {
        if (!*days[d])
            continue;
        QList<QPointF> run;
        for (int i = 0; i < 48; ++i) {
            const std::optional<double> price = (**days[d])[std::size_t(i)];
            if (price && std::isfinite(*price)) {
                // The x value is in hours from today's midnight, so tomorrow starts at 24.
                const double start = d * 24 + i * 0.5;
                // Two points per half hour draw a flat step, and consecutive steps meet at the
                // same x.
                run << QPointF(start, *price) << QPointF(start + 0.5, *price);
                lowest = std::min(lowest, *price);
                highest = std::max(highest, *price);
            } else if (!run.isEmpty()) {
                // A missing or non-finite price ends the run, leaving a break in the line.
                steps << std::exchange(run, {});
            }
        }
        // The next day's first half hour goes on from this day's last one.
        if (!run.isEmpty()) {
            // Joins tomorrow's run to the previous run when that run ends at x = 24.
            if (d == 1 && !steps.isEmpty() && steps.last().last().x() == 24)
                steps.last() << run;
            else
                steps << run;
        }
    }
    return steps;
}

PricePlot withPaidPrices(PricePlot plot, const std::optional<HalfHourPrices> &paid,
                         const std::optional<HalfHourPrices> &paidNext) {
    if (!plot.shown)
        return plot;
    // Starting at 0 keeps 0 inside the axis.
    double lowest = 0, highest = 0;
    plot.paidSteps = stepLines(paid, paidNext, lowest, highest);
    if (plot.paidSteps.isEmpty())
        return plot;
    // Widened over the market lines too, so both sets fit on one axis.
    for (const QList<QPointF> &run : std::as_const(plot.steps))
        for (const QPointF &point : run) {
            lowest = std::min(lowest, point.y());
            highest = std::max(highest, point.y());
        }
    fitAxis(plot, lowest, highest);
    return plot;
}

} // namespace

PricePlot pricePlot(const QString &area, QDate day, const std::optional<HalfHourPrices> &prices,
                    const std::optional<HalfHourPrices> &nextPrices, std::optional<QTime> now) {
    PricePlot plot;
    // Without an area, no plot is shown.
    plot.shown = !area.isEmpty();
    if (!plot.shown)
        return plot;
    double lowest = 0, highest = 0;
    plot.steps = stepLines(prices, nextPrices, lowest, highest);
    // Tomorrow counts only when at least one of its half hours is priced.
    const bool withNext = nextPrices && std::any_of(nextPrices->begin(), nextPrices->end(),
                                                    [](const auto &price) { return price; });
    // Named like the reserve plot: the area and the days drawn.
    QString named = area;
    if (day.isValid())
        named += u'・' + dayText(day) +
                 (withNext ? QStringLiteral("〜") + dayText(day.addDays(1)) : QString());
    plot.title = QStringLiteral("市場価格（") + named + u'）';
    // With no priced half hour, only the note is set and no axis is fitted.
    if (plot.steps.isEmpty()) {
        plot.note = QStringLiteral("市場価格を取得できません");
        return plot;
    }
    fitAxis(plot, lowest, highest);
    if (now && now->isValid()) {
        // 16:45 gives (960 + 45) / 30 = 33, the half hour from 16:30.
        const int index = (now->hour() * 60 + now->minute()) / 30;
        if (prices && (*prices)[std::size_t(index)] &&
            std::isfinite(*(*prices)[std::size_t(index)])) {
            const double price = *(*prices)[std::size_t(index)];
            plot.now = PriceNow{index * 0.5, index * 0.5 + 0.5, price,
                                QStringLiteral("現在 ") + priceText(price) + u'（' +
                                    bandText(index, index) + u'）'};
        }
        // The note that tomorrow is not published yet is set only when a current time is given.
        if (!withNext)
            plot.tomorrowNote = QStringLiteral("明日 まだ発表されていません");
    }
    return plot;
}

PricePlot withPlanPrices(PricePlot plot, const PricePlan &plan,
                         const std::optional<HalfHourPrices> &areaDay,
                         const std::optional<HalfHourPrices> &areaNext) {
    if (!plan.isSet())
        return plot;
    // Only a market-linked plan needs area prices; other plans are priced from an empty day.
    const bool needsArea = plan.kind == PricePlan::Kind::Market;
    const auto paidOf = [&](const std::optional<HalfHourPrices> &area) {
        return needsArea && !area ? std::nullopt
                                  : std::optional(paidDay(plan, area.value_or(HalfHourPrices{})));
    };
    // Without areaNext there is no paid line for tomorrow, even for a flat plan.
    return withPaidPrices(std::move(plot), paidOf(areaDay),
                          areaNext ? paidOf(areaNext) : std::nullopt);
}

} // namespace kapparo
