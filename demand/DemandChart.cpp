/*
 * Turns a parsed demand file and the reserve, price and generation-mix inputs into one chart
 * description. It covers the hourly supply, forecast and actual columns, the five-minute points
 * with their solar and wind runs, the main window's marker, an optional usage-peak mark, and a y
 * axis fitted to the largest value drawn. The parsing helpers reject malformed times and dates, so
 * stray lines of a file never reach the chart. chartToolTip reads the finished chart back at a
 * pointer position. reservePlot is also used for each area of the overview, and demandAxis picks
 * the axis.
 */
#include "demand/DemandChart.h"

#include "core/Areas.h"
#include "core/Text.h"
#include "demand/UsageEvaluation.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

// A published figure: a positive leading number of a field that is no date.
std::optional<double> figure(const QStringList &fields, int index) {
    // An index past the end gives an empty field. Zero, negative and non-finite values are all
    // rejected, so a 0 counts as unpublished rather than being drawn.
    const QString field = fields.value(index);
    if (field.contains(u'/'))
        return std::nullopt;
    const double value = leadingNumber(field);
    if (!std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Minutes from 0:00 of a row's time written as hour and minute ("13:05", "00:00"); nullopt for
// any other text (a stray line of the file) and outside the day.
std::optional<int> minuteOfDay(const QString &time) {
    // A missing colon gives -1 and fails the colon < 1 test. "13:05" gives 785; "7:5" fails
    // because the minute needs two digits, and "24:00" fails the hour check.
    const qsizetype colon = time.indexOf(u':');
    const QStringView hourText = QStringView(time).left(colon);
    const QStringView minuteText = QStringView(time).mid(colon + 1);
    if (colon < 1 || hourText.size() > 2 || minuteText.size() != 2 || !allDigits(hourText) ||
        !allDigits(minuteText))
        return std::nullopt;
    const int hour = hourText.toInt();
    const int minute = minuteText.toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

// "2026/2/5" gives 5 February 2026. A missing or impossible part yields an invalid QDate, which
// dayOf skips.
QDate dateOf(const QString &text) {
    return QDate(leadingInt(text.section(u'/', 0, 0)), leadingInt(text.section(u'/', 1, 1)),
                 leadingInt(text.section(u'/', 2, 2)));
}

// The day of the file: the first row that names a valid date, else the stamp's date.
QDate dayOf(const DemandParse &parse) {
    // Hourly rows are searched first, then five-minute rows, then the stamp.
    for (const QStringList &fields : parse.hourly)
        if (const QDate date = dateOf(fields.value(0)); date.isValid())
            return date;
    for (const FiveMinuteRow &row : parse.fiveMinute)
        if (row.date.isValid())
            return row.date;
    return parse.stampDate ? dateOf(*parse.stampDate) : QDate();
}

// A supply figure as the whole number the percentage is taken over.
qint32 capacityOf(double supply) {
    // Truncates, then clamps into the qint32 range: 5432.9 gives 5432, and a negative supply gives
    // 0.
    return qint32(std::clamp(std::trunc(supply), 0.0, 2.0e9));
}

QString figureText(double value) {
    // Twelve significant digits print 4500 as 「4500」 and 4500.5 as 「4500.5」, with no padded
    // decimals.
    return QString::number(value, 'g', 12);
}

QString clockText(int minute) {
    // The % 24 wraps the end of the last hour, so 1440 prints as 「0:00」.
    return QStringLiteral("%1:%2").arg(minute / 60 % 24).arg(minute % 60, 2, 10, QLatin1Char('0'));
}

void fitAxis(DemandChart &chart, double largest) {
    const DemandAxis axis = demandAxis(largest);
    chart.axisStep = axis.step;
    chart.axisMax = axis.max;
}

// "5:00〜6:00" -> (5, 6); nothing for any other text.
std::optional<std::pair<int, int>> bandHours(const QString &band) {
    // 「24:00」 is accepted only as the end of a band. Hours are truncated, so 「5:30〜6:00」 gives (5,
    // 6), and a reversed or empty band gives nothing.
    const QStringList ends = band.split(u'〜');
    if (ends.size() != 2)
        return std::nullopt;
    const std::optional<int> from = minuteOfDay(ends[0]);
    const std::optional<int> to =
        ends[1] == u"24:00" ? std::optional<int>(24 * 60) : minuteOfDay(ends[1]);
    if (!from || !to || *to <= *from)
        return std::nullopt;
    return std::pair{*from / 60, *to / 60};
}

// Both a usage percent and a readable band are needed. A missing expected demand places the mark
// at 0.
std::optional<ChartForecastMark> usagePeakMark(const PeakForecast &peak) {
    const auto hours = bandHours(peak.band);
    if (!peak.usagePercent || !hours)
        return std::nullopt;
    ChartForecastMark mark;
    mark.fromHour = hours->first;
    mark.toHour = hours->second;
    mark.value = peak.expected.value_or(0);
    mark.label = QStringLiteral("使用率ピーク予想 %1%（").arg(*peak.usagePercent) + peak.band +
                 QStringLiteral("）");
    return mark;
}

QString chartTitle(QDate day, const QDateTime &japanNow) {
    // An invalid day, or one equal to Japan's date today, is titled as today.
    if (!day.isValid() || (japanNow.isValid() && japanTime(japanNow).date() == day))
        return QStringLiteral("今日の電力使用状況");
    return QStringLiteral("%1年%2月%3日の電力使用状況")
        .arg(day.year())
        .arg(day.month())
        .arg(day.day());
}

// One column of the five-minute rows as runs of published figures, (hours, 10,000 kW): an empty
// field or a missing row ends a run, so nothing unpublished is drawn as 0.
QList<QList<QPointF>> fiveMinuteRuns(const QList<FiveMinuteRow> &rows,
                                     std::optional<double> FiveMinuteRow::*field) {
    // previous is the minute of the last published value. A gap other than exactly 5 minutes
    // starts a new run, so 10:00, 10:05 then 10:15 give two runs.
    QList<QList<QPointF>> runs;
    int previous = -1;
    for (const FiveMinuteRow &row : rows) {
        // A row outside the day is skipped without resetting previous, so it does not split a run.
        if (row.minute < 0)
            continue; // no row of the day
        const std::optional<double> &value = row.*field;
        if (!value) {
            previous = -1;
            continue;
        }
        if (previous < 0 || row.minute != previous + 5)
            runs.append(QList<QPointF>());
        runs.last() << QPointF(row.minute / 60.0, *value);
        previous = row.minute;
    }
    return runs;
}

// Returns the first entry with the hour, or null when there is none.
template <typename T> const T *atHour(const QList<T> &values, int hour) {
    const auto found = std::find_if(values.begin(), values.end(),
                                    [hour](const T &value) { return value.hour == hour; });
    return found == values.end() ? nullptr : &*found;
}

} // namespace

DemandChart demandChart(const DemandChartSource &source) {
    const DemandParse &parse = source.parse;
    DemandChart chart;
    chart.day = dayOf(parse);
    chart.title = chartTitle(chart.day, source.japanNow);

    // A Y2011 file without its own peak supply falls back to the capacity the source passes in,
    // when that is positive.
    if (parse.peakSupply && *parse.peakSupply > 0)
        chart.peakSupply = *parse.peakSupply;
    else if (parse.layout == DemandLayout::Y2011 && source.capacity > 0)
        chart.peakSupply = source.capacity; // the file had no capacity line: the one still shown
    if (chart.peakSupply)
        chart.peakSupplyLabel = QStringLiteral("ピーク時供給力 ") + figureText(*chart.peakSupply) +
                                QStringLiteral("万kW");

    // Only the Today layout has a per-hour supply in field 5. Other layouts take each hour's
    // percentage over the peak supply (0 when none is known).
    const bool hourlySupply = parse.layout == DemandLayout::Today;
    for (const QStringList &fields : parse.hourly) {
        const std::optional<int> minute = minuteOfDay(fields.value(1));
        if (!minute)
            continue;
        const int hour = *minute / 60;
        const std::optional<double> supply = hourlySupply ? figure(fields, 5) : std::nullopt;
        if (supply)
            chart.supply.append({hour, *supply});
        if (const std::optional<double> forecast = figure(fields, 3))
            chart.forecast.append({hour, *forecast});
        if (const std::optional<double> actual = figure(fields, 2)) {
            const double base = supply ? *supply : chart.peakSupply.value_or(0);
            const double percent = usagePercent(*actual, capacityOf(base));
            chart.actual.append({hour, *actual, percent, usageBandColour(percent)});
        }
    }
    for (const FiveMinuteRow &row : parse.fiveMinute)
        if (row.minute >= 0 && row.actual)
            chart.fiveMinute.append({row.minute, *row.actual});
    if (parse.layout == DemandLayout::Today) {
        if (parse.solarColumn)
            chart.solar = fiveMinuteRuns(parse.fiveMinute, &FiveMinuteRow::solar);
        if (parse.windColumn)
            chart.wind = fiveMinuteRuns(parse.fiveMinute, &FiveMinuteRow::wind);
    }

    // The figure of the main window: the chosen row of the mode's table (its time and demand as
    // the file writes them).
    const bool hourMode = source.mode == u"hour";
    const qsizetype rows = hourMode ? parse.hourly.size() : parse.fiveMinute.size();
    // parse.row counts from 1 within the mode's own table, so a row past that table's end draws no
    // marker.
    if (parse.rowChosen && parse.row > 0 && parse.row <= rows) {
        const std::optional<int> minute = minuteOfDay(parse.rowTime);
        if (minute) {
            const UsageView view = evaluateUsage(source.mode, parse.rowDemand, parse.rowTime,
                                                 parse.rowDateTime, source.capacity, 0);
            ChartMarker marker;
            // In hour mode the marker sits in the middle of its column (13:00 gives 13.5);
            // otherwise at its exact minute (13:05 gives about 13.08).
            marker.hour = hourMode ? *minute / 60 + 0.5 : *minute / 60.0;
            marker.value = leadingNumber(parse.rowDemand);
            marker.label = usageTimeText(source.mode, parse.rowTime, parse.rowDateTime) + u' ' +
                           view.percentText;
            marker.colour = view.barColor;
            const ChartHourValue *supply = atHour(chart.supply, int(marker.hour));
            const double above = supply ? supply->value : chart.peakSupply.value_or(0);
            // The label goes below when that hour's supply, or the peak supply, is at or above the
            // marker.
            marker.labelBelow = above >= marker.value;
            chart.latest = marker;
        }
    }

    // The axis covers everything drawn, from peak supply and yesterday's line to the solar and
    // wind runs, the marker and the peak mark.
    double largest = chart.peakSupply.value_or(0);
    for (const ChartColumn &column : chart.actual)
        largest = std::max(largest, column.value);
    for (const QList<ChartHourValue> *values : {&chart.forecast, &chart.supply})
        for (const ChartHourValue &value : *values)
            largest = std::max(largest, value.value);
    for (const ChartMinuteValue &value : chart.fiveMinute)
        largest = std::max(largest, value.value);
    chart.yesterday = source.yesterday;
    for (const QPointF &point : chart.yesterday)
        largest = std::max(largest, point.y());
    for (const QList<QList<QPointF>> *runs : {&chart.solar, &chart.wind})
        for (const QList<QPointF> &run : *runs)
            for (const QPointF &point : run)
                largest = std::max(largest, point.y());
    if (chart.latest)
        largest = std::max(largest, chart.latest->value);
    if (source.outlook)
        chart.usagePeak = usagePeakMark(source.outlook->today.usagePeak);
    if (chart.usagePeak)
        largest = std::max(largest, chart.usagePeak->value);
    fitAxis(chart, largest);
    chart.reserve = reservePlot(source.reserve, source.reserveArea, source.japanNow);
    // With an invalid clock the price and mix plots get an invalid date and no time.
    const QDateTime japanNow = source.japanNow.isValid() ? japanTime(source.japanNow) : QDateTime();
    chart.prices = withPlanPrices(
        pricePlot(source.priceArea, japanNow.date(), source.prices, source.tomorrowPrices,
                  japanNow.isValid() ? std::optional(japanNow.time()) : std::nullopt),
        source.plan, source.prices, source.tomorrowPrices);
    chart.mix = mixPlot(source.mixArea, japanNow.date(), source.mix);

    if (!chart.hasData())
        chart.note = QStringLiteral("表示できるデータがありません。");
    return chart;
}

QString chartToolTip(const DemandChart &chart, double hour) {
    if (!(hour >= 0 && hour < 24))
        return {};
    QStringList lines;
    // The nearest five-minute slot: 13.04 hours gives lround(156.48) = 156, that is 780, 「13:00」.
    const int nearestFive = int(std::lround(hour * 12)) * 5;
    for (const ChartMinuteValue &value : chart.fiveMinute)
        if (value.minute == nearestFive)
            lines << clockText(value.minute) + QStringLiteral(" 5分値：") +
                         figureText(value.value) + QStringLiteral("万kW");

    const int h = int(hour);
    QStringList hourLines;
    if (const ChartColumn *actual = atHour(chart.actual, h))
        hourLines << QStringLiteral("実績：") + figureText(actual->value) +
                         QStringLiteral("万kW（") + formatPercent(actual->percent) +
                         QStringLiteral("%）");
    if (const ChartHourValue *forecast = atHour(chart.forecast, h))
        hourLines << QStringLiteral("予測：") + figureText(forecast->value) +
                         QStringLiteral("万kW");
    const ChartHourValue *supply = atHour(chart.supply, h);
    // Peak supply stands in for every hour only when the chart has no hourly supply at all; a gap
    // in an hourly supply list shows nothing.
    if (supply || (chart.supply.isEmpty() && chart.peakSupply))
        hourLines << QStringLiteral("供給力：") +
                         figureText(supply ? supply->value : *chart.peakSupply) +
                         QStringLiteral("万kW");
    if (!hourLines.isEmpty())
        lines << clockText(h * 60) + QStringLiteral("〜") + clockText(h * 60 + 60) << hourLines;
    return lines.join(u'\n');
}

ReservePlot reservePlot(const std::optional<AreaReserve> &reserve, const QString &areaName,
                        const QDateTime &japanNow) {
    ReservePlot plot;
    // The plot names its two days, so it is never taken for the day of the demand plot above.
    QStringList named;
    // The day range is added only for a valid clock.
    if (!areaName.isEmpty())
        named << areaName;
    if (japanNow.isValid()) {
        const QDate today = japanTime(japanNow).date();
        const QDate tomorrow = today.addDays(1);
        named << QStringLiteral("%1月%2日〜%3月%4日")
                     .arg(today.month())
                     .arg(today.day())
                     .arg(tomorrow.month())
                     .arg(tomorrow.day());
    }
    plot.title = named.isEmpty() ? QStringLiteral("広域予備率")
                                 : QStringLiteral("広域予備率（") + named.join(u'・') + u'）';
    double largest = 0;
    if (reserve)
        for (int day = 0; day < 2; ++day) {
            const HalfHourMargins &margins = day == 0 ? reserve->today : reserve->tomorrow;
            // Each day has 48 half hours, drawn at their centres: tomorrow's fourth half hour (i =
            // 3) sits at 24 + 1.5 + 0.25 = 25.75.
            for (int i = 0; i < 48; ++i)
                if (margins[i] && std::isfinite(*margins[i])) {
                    plot.points << QPointF(day * 24 + i * 0.5 + 0.25, *margins[i]);
                    largest = std::max(largest, *margins[i]);
                }
        }
    if (plot.points.isEmpty()) {
        plot.note = QStringLiteral("広域予備率を取得できません");
        return plot;
    }
    plot.levels = {{5, QStringLiteral("注意報の水準")}, {3, QStringLiteral("警報の水準")}};
    if (japanNow.isValid()) {
        const QTime time = japanTime(japanNow).time();
        // Marks the centre of the current half hour: 14:47 gives 887 / 30 = 29, so 14.5 + 0.25 =
        // 14.75.
        plot.now = (time.hour() * 60 + time.minute()) / 30 * 0.5 + 0.25;
    }
    // As in the overview: one step of 5 above the largest margin, and at least 10.
    plot.axisMax = std::max(10.0, (std::floor(largest / 5) + 1) * 5);
    return plot;
}

QString chartWindowTitle(const QString &areaLabel, const QString &title) {
    return areaLabel.isEmpty() ? title
                               : title + QStringLiteral("（") + areaLabel + QStringLiteral("）");
}

// A non-positive or NaN largest gives a step of 200 and a maximum of 1000. Otherwise the step is
// the smallest of 1, 2 or 5 times a power of ten covering an eighth of the largest, and the
// maximum is the next step above. A largest of 5432 gives 679, no multiple of 100 fits, so the
// step is 1000 and the maximum 6000. A largest of 3000 gives a step of 500 and a maximum of 3500.
DemandAxis demandAxis(double largest) {
    if (!(largest > 0))
        return {200, 1000};
    const double raw = largest / 8;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude * 10;
    for (const double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    return {step, (std::floor(largest / step) + 1) * step};
}

} // namespace kapparo
