/*
 * Turns recorded HistoryDay values into what is shown and exported: the previous day's chart line
 * and comparison text, the seven-day chart, the CSV file and the retention choices. Each public
 * function reads only the days it is given and keeps no state between calls. Helpers in the
 * unnamed namespaces format numbers, parse row times and average five-minute slots. weekChart puts
 * seven days on one hour axis and sizes it with demandAxis, while historyCsv chooses hourly or
 * half-hourly rows for the whole file.
 */
#include "history/HistoryViews.h"

#include "demand/DemandChart.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

// Twelve significant digits with 'g' drops trailing zeros, so 4210 prints as "4210" and 0.25 as
// "0.25", never with fixed decimals.
QString number(double value) {
    return QString::number(value, 'g', 12);
}

// "13:05", "13:00"; nothing for any other text.
std::optional<int> minuteOfRow(const QString &time) {
    // A missing part comes back from value() as an empty string, so its toInt fails. "13" alone is
    // therefore rejected, and "13:05" gives 13 * 60 + 5 = 785.
    const QStringList parts = time.trimmed().split(u':');
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.value(0).toInt(&hourOk);
    const int minute = parts.value(1).toInt(&minuteOk);
    if (parts.size() != 2 || !hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

QString signedText(double value, int decimals) {
    // The sign is chosen after rounding: -0.4 at 0 decimals prints "0", which reads back as zero,
    // so it shows as "±0" rather than "-0".
    const QString digits = QString::number(std::abs(value), 'f', decimals);
    if (digits.toDouble() == 0)
        return QStringLiteral("±") + digits;
    return (value > 0 ? QStringLiteral("+") : QStringLiteral("-")) + digits;
}

// Indexed by QDate::dayOfWeek() - 1, which runs from Monday as 1 to Sunday as 7, so index 0 is
// Monday.
const QString kWeekdays[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                             QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                             QStringLiteral("日")};

// A missing value becomes an empty field, so the columns after it stay in place.
QString csvNumber(const std::optional<double> &value) {
    return value ? number(*value) : QString();
}

// The average of the five-minute values of [from, to) slots; nothing when none is recorded.
std::optional<double> average(const DayDemand &demand, int from, int to,
                              std::optional<double> FiveMinuteRecord::*field) {
    // The member pointer lets one loop serve both solar and wind; slots are five-minute rows,
    // twelve to an hour. Values 10.04 and 10.1 average to 10.07, then ×10 gives 100.7, which
    // rounds to 101, giving 10.1.
    double sum = 0;
    int count = 0;
    for (int slot = from; slot < to; ++slot)
        if (const std::optional<double> &value = demand.fiveMinutes[slot].*field) {
            sum += *value;
            ++count;
        }
    if (count == 0)
        return std::nullopt;
    return std::round(sum / count * 10) / 10;
}

} // namespace

QList<QPointF> yesterdayLine(const std::optional<HistoryDay> &yesterday) {
    QList<QPointF> points;
    if (!yesterday)
        return points;
    // Hours without an actual are skipped, so the line joins across a gap rather than dropping to
    // zero.
    for (int hour = 0; hour < 24; ++hour)
        if (const std::optional<double> actual = yesterday->actualAt(hour))
            points << QPointF(hour + 0.5, *actual);
    return points;
}

QString yesterdayComparison(const QString &mode, const QString &rowTime, double shownValue,
                            const std::optional<HistoryDay> &yesterday) {
    const std::optional<int> minute = minuteOfRow(rowTime);
    // Writing !(shownValue > 0) also turns away NaN, and a zero figure would make the percentage
    // meaningless.
    if (!minute || !yesterday || !yesterday->demand || !(shownValue > 0))
        return {};
    std::optional<double> before;
    // A five-minute row on its boundary reads its own slot, so "13:05" reads slot 157. Any other
    // row, or a slot with no actual, falls back to hour 13's actual.
    if (mode == u"5min" && *minute % 5 == 0)
        before = yesterday->demand->fiveMinutes[*minute / 5].actual;
    if (!before)
        before = yesterday->actualAt(*minute / 60);
    if (!before || !(*before > 0))
        return {};
    // A shown value of 4000 against 3880 gives +120, and 120 / 3880 × 100 = 3.09, so the text is
    // "+120万kW（+3.1%）".
    const double difference = shownValue - *before;
    return QStringLiteral("昨日の同時刻より ") + signedText(difference, 0) +
           QStringLiteral("万kW（") + signedText(difference / *before * 100, 1) +
           QStringLiteral("%）");
}

WeekChart weekChart(const QList<HistoryDay> &recorded, QDate lastDay) {
    WeekChart chart;
    chart.first = lastDay.addDays(-6);
    chart.title = QStringLiteral("7日間の電力使用状況（%1〜%2）")
                      .arg(chart.first.toString(QStringLiteral("M/d")),
                           lastDay.toString(QStringLiteral("M/d")));
    double largest = 0;
    for (int n = 0; n < 7; ++n) {
        const QDate date = chart.first.addDays(n);
        chart.dayLabels << date.toString(QStringLiteral("M/d")) + u'(' +
                               kWeekdays[date.dayOfWeek() - 1] + u')';
        // Searches the whole list for each of the seven dates; when a date appears twice, the
        // first entry is used.
        const auto found = std::find_if(recorded.begin(), recorded.end(),
                                        [&](const HistoryDay &day) { return day.day == date; });
        QList<QPointF> points;
        std::optional<WeekPeak> peak;
        if (found != recorded.end() && found->demand)
            for (int hour = 0; hour < 24; ++hour) {
                const std::optional<double> actual = found->actualAt(hour);
                if (!actual)
                    continue;
                // Day n, hour h sits at n*24 + h + 0.5, so the third day's 18時 lands at 66.5.
                const double x = n * 24 + hour + 0.5;
                points << QPointF(x, *actual);
                largest = std::max(largest, *actual);
                // The strict comparison keeps the earliest hour when two hours tie for the peak.
                if (!peak || *actual > peak->value) {
                    QString label = date.toString(QStringLiteral("M/d")) +
                                    QStringLiteral(" %1時 ").arg(hour) + number(*actual) +
                                    QStringLiteral("万kW");
                    // The day's peak supply stands for an hour without its own, as on the
                    // day's chart.
                    const std::optional<double> supply =
                        found->demand->hours[hour].supply.has_value()
                            ? found->demand->hours[hour].supply
                            : found->demand->peakSupply;
                    if (supply && *supply > 0)
                        label +=
                            QStringLiteral("（%1%）").arg(int(std::floor(*actual / *supply * 100)));
                    peak = WeekPeak{x, *actual, label};
                }
            }
        chart.days << points;
        if (peak)
            chart.peaks << *peak;
    }
    // Every day shares one axis, sized from the largest actual over all seven days.
    const DemandAxis axis = demandAxis(largest);
    chart.axisStep = axis.step;
    chart.axisMax = axis.max;
    // largest starts at 0, so seven days without positive actuals get the note instead of a chart.
    if (!(largest > 0))
        chart.note = QStringLiteral("この7日間の記録はありません。");
    return chart;
}

namespace {

// The generation mix's columns: each source's output, the CO2 intensity, the output thrown away.
QStringList mixHeading() {
    QStringList heading;
    for (int s = 0; s < kMixSources; ++s) {
        const MixSource source = MixSource(s);
        // The demand file's solar and wind columns are named already: these are the results'.
        const QString name = source == MixSource::Solar  ? QStringLiteral("太陽光発電実績")
                             : source == MixSource::Wind ? QStringLiteral("風力発電実績")
                                                         : mixSourceName(source);
        heading << name + QStringLiteral("(万kW)");
    }
    heading << QStringLiteral("CO2(g/kWh)") << QStringLiteral("太陽光出力制御(万kW)")
            << QStringLiteral("風力出力制御(万kW)");
    return heading;
}

// A half hour's mix in 万kW (MW ÷ 10, unrounded) and whole g/kWh; empty where not published.
QStringList mixFields(const std::optional<DayMix> &mix, int slot) {
    QStringList fields;
    // The slot indexes the day's half hours directly; this is reached only for half-hour rows, 0
    // to 47.
    const HalfHourMix *half = mix ? &(*mix)[std::size_t(slot)] : nullptr;
    if (!half || !half->published) {
        // Sources plus three columns (CO2 and the two curtailments), matching mixHeading so the
        // row stays aligned.
        for (int i = 0; i < kMixSources + 3; ++i)
            fields << QString();
        return fields;
    }
    for (const double mw : half->mw)
        fields << number(mw / 10);
    const std::optional<double> co2 = co2Intensity(*half);
    fields << (co2 ? QString::number(std::lround(*co2)) : QString())
           << number(half->solarCurtailedMw / 10) << number(half->windCurtailedMw / 10);
    return fields;
}

} // namespace

QByteArray historyCsv(const QList<HistoryDay> &days) {
    // Columns are decided across all days: one day with a price switches every day to half-hour
    // rows, and the days without it get empty fields.
    const bool withMix = std::any_of(days.begin(), days.end(),
                                     [](const HistoryDay &day) { return day.mix.has_value(); });
    const bool halfHours =
        withMix || std::any_of(days.begin(), days.end(), [](const HistoryDay &day) {
            return day.reserve.has_value() || day.price.has_value();
        });
    QStringList heading{QStringLiteral("日付"),         QStringLiteral("時刻"),
                        QStringLiteral("実績(万kW)"),   QStringLiteral("予測(万kW)"),
                        QStringLiteral("供給力(万kW)"), QStringLiteral("使用率(%)"),
                        QStringLiteral("太陽光(万kW)"), QStringLiteral("風力(万kW)")};
    if (halfHours)
        heading << QStringLiteral("広域予備率(%)") << QStringLiteral("市場価格(円/kWh)");
    if (withMix)
        heading << mixHeading();
    QString text = heading.join(u',') + QStringLiteral("\r\n");
    const int perHour = halfHours ? 2 : 1;
    for (const HistoryDay &day : days) {
        const QString date = day.day.toString(QStringLiteral("yyyy/MM/dd"));
        for (int slot = 0; slot < 24 * perHour; ++slot) {
            const int hour = slot / perHour;
            // In half-hour mode slot 27 gives hour 13 and minute 30, so "13:30"; in hourly mode
            // the minute is always 0.
            const int minute = slot % perHour * 30;
            QStringList fields{date, QStringLiteral("%1:%2")
                                         .arg(hour, 2, 10, QLatin1Char('0'))
                                         .arg(minute, 2, 10, QLatin1Char('0'))};
            if (day.demand) {
                // The hour's row is repeated on both of its half hours, and usage is floored like
                // the chart's percentage.
                const HourRecord &row = day.demand->hours[hour];
                QString usage;
                if (row.actual && row.supply && *row.supply > 0)
                    usage = QString::number(int(std::floor(*row.actual / *row.supply * 100)));
                // Half-hour slot 27 averages five-minute rows 162 to 167, and hourly slot 13
                // averages rows 156 to 167.
                const int from = slot * 12 / perHour;
                const int to = (slot + 1) * 12 / perHour;
                fields << csvNumber(row.actual) << csvNumber(row.forecast) << csvNumber(row.supply)
                       << usage
                       << csvNumber(average(*day.demand, from, to, &FiveMinuteRecord::solar))
                       << csvNumber(average(*day.demand, from, to, &FiveMinuteRecord::wind));
            } else {
                fields << QString() << QString() << QString() << QString() << QString()
                       << QString();
            }
            if (halfHours)
                fields << csvNumber(day.reserve ? (*day.reserve)[slot] : std::nullopt)
                       << csvNumber(day.price ? (*day.price)[slot] : std::nullopt);
            if (withMix)
                fields << mixFields(day.mix, slot);
            text += fields.join(u',') + QStringLiteral("\r\n");
        }
    }
    // The three UTF-8 byte-order-mark bytes go before the text so the file announces its encoding.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QList<RetentionChoice> retentionChoices() {
    // The empty value stands for no limit: retentionStart gives nothing for it, so nothing is
    // pruned.
    return {{QStringLiteral("1y"), QStringLiteral("1年")},
            {QStringLiteral("3y"), QStringLiteral("3年")},
            {QString(), QStringLiteral("無期限")}};
}

// Any setting other than "1y" or "3y" keeps every day; addYears moves 29 February onto 28 February
// in a year without it.
std::optional<QDate> retentionStart(const QString &setting, QDate japanToday) {
    if (setting == u"1y")
        return japanToday.addYears(-1);
    if (setting == u"3y")
        return japanToday.addYears(-3);
    return std::nullopt;
}

} // namespace kapparo
