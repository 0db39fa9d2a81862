/*
 * Converts between a parsed demand file and the HistoryDay record of its date, in both directions.
 * historyDayOf first fixes the file's single day with demandFileDay. It then fills the 24 hourly
 * rows, the 288 five-minute rows, the peak supply, the stamp and the outlook's peak forecasts, and
 * refuses a file with a missing hour or a time off its grid. parseOfHistoryDay rebuilds a
 * DemandParse of the Today layout from a record, writing the hourly figures back as text fields in
 * the forms the reading code expects.
 */
#include "history/HistoryDay.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

// Reads "Y/M/D" as the rows write it, e.g. "2023/10/6". A part that is not a number, or a part
// count other than three, gives an invalid date, and QDate itself rejects a day such as 2023/2/30.
QDate dateOfField(const QString &text) {
    const QStringList parts = text.trimmed().split(u'/');
    if (parts.size() != 3)
        return {};
    bool ok[3] = {};
    const QDate date(parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2]));
    return ok[0] && ok[1] && ok[2] ? date : QDate();
}

// Minutes from 0:00 of "H:MM" / "HH:MM"; nothing for any other text.
std::optional<int> minuteOf(const QString &text) {
    const QStringList parts = text.trimmed().split(u':');
    // The hour takes one or two digits and the minutes exactly two: "9:05" gives 545, while "9:5"
    // or "123:00" gives nothing.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 2)
        return std::nullopt;
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts[0].toInt(&hourOk);
    const int minute = parts[1].toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

// A figure of a field: a number; unpublished figures are empty (and, for demand, 0).
std::optional<double> numberOf(const QString &field, bool zeroIsUnpublished) {
    const QString text = field.trimmed();
    // Text with a slash is never read as a figure.
    if (text.isEmpty() || text.contains(u'/'))
        return std::nullopt;
    const double value = leadingNumber(text);
    // Negative or non-finite values also count as unpublished, whatever zeroIsUnpublished says.
    if (!std::isfinite(value) || value < 0 || (zeroIsUnpublished && value == 0))
        return std::nullopt;
    return value;
}

QString numberText(double value) {
    // Twelve significant digits write 3456.5 as "3456.5" and 3456 as "3456", so that numberOf
    // reads back the same value.
    return QString::number(value, 'g', 12);
}

} // namespace

bool HistoryDay::hasActual() const {
    for (int hour = 0; hour < 24; ++hour)
        if (actualAt(hour))
            return true;
    return false;
}

std::optional<double> HistoryDay::actualAt(int hour) const {
    // No demand part, or an hour outside 0 to 23, gives nothing instead of indexing out of range.
    if (!demand || hour < 0 || hour >= 24)
        return std::nullopt;
    return demand->hours[hour].actual;
}

QDate demandFileDay(const DemandParse &parse) {
    // Stays invalid until the first dated row; that row fixes it.
    QDate day;
    // Lines that only look like rows (a block of the next day) name no date.
    const auto sameDay = [&day](const QDate &date) {
        if (!date.isValid())
            return true;
        // A second date ends the search: rows of 2023/10/6 followed by 2023/10/7 make the whole
        // file dateless.
        if (day.isValid() && date != day)
            return false;
        day = date;
        return true;
    };
    // The hourly rows (date in field 0) and the five-minute rows must all agree on one day.
    for (const QStringList &fields : parse.hourly)
        if (!sameDay(dateOfField(fields.value(0))))
            return {};
    for (const FiveMinuteRow &row : parse.fiveMinute)
        if (!sameDay(row.date))
            return {};
    return day;
}

std::optional<HistoryDay> historyDayOf(const QString &area, const DemandParse &parse,
                                       const DemandOutlook &outlook, const QDateTime &readAt) {
    // A fatal parse, or a layout the parser could not place, is never recorded.
    if (parse.fatal || parse.layout == DemandLayout::Unknown)
        return std::nullopt;
    const QDate day = demandFileDay(parse);
    if (!day.isValid())
        return std::nullopt;
    // demand is set here, so the reference below is always valid; reserve, price and mix stay
    // unset.
    HistoryDay record{area, day, DayDemand{}, std::nullopt, std::nullopt};
    DayDemand &demand = *record.demand;
    // Only the Today layout carries an hourly supply figure, in field 5.
    const bool hourlySupply = parse.layout == DemandLayout::Today;
    std::array<bool, 24> seen{};
    for (const QStringList &fields : parse.hourly) {
        const std::optional<int> minute = minuteOf(fields.value(1));
        // Undated rows are skipped, just as demandFileDay skips them.
        if (!dateOfField(fields.value(0)).isValid())
            continue;
        // A dated row must fall on the hour: "14:00" fills hour 14, while "14:30" or an unreadable
        // time rejects the whole file.
        if (!minute || *minute % 60 != 0)
            return std::nullopt;
        seen[*minute / 60] = true;
        HourRecord &hour = demand.hours[*minute / 60];
        hour.actual = numberOf(fields.value(2), true);
        hour.forecast = numberOf(fields.value(3), true);
        if (hourlySupply)
            hour.supply = numberOf(fields.value(5), true);
    }
    // A day's file has all of its hours.
    if (std::find(seen.begin(), seen.end(), false) != seen.end())
        return std::nullopt;
    // Solar and wind output is 0 at times (the night): only an empty field is unpublished.
    const auto output = [](const std::optional<double> &value) {
        // Keeps 0 and positive values; a negative one becomes unpublished.
        return value && *value >= 0 ? value : std::nullopt;
    };
    for (const FiveMinuteRow &fields : parse.fiveMinute) {
        if (!fields.date.isValid())
            continue;
        // Slots follow the minute: minute 0 is slot 0 and 1435 is slot 287. A negative minute or
        // one off the five-minute grid rejects the file.
        if (fields.minute < 0 || fields.minute % 5 != 0)
            return std::nullopt;
        FiveMinuteRecord &row = demand.fiveMinutes[fields.minute / 5];
        // actual is copied as parsed, without the zero check that numberOf applies to hourly
        // figures.
        row.actual = fields.actual;
        // Without the column in the file, solar and wind stay unset.
        if (parse.solarColumn)
            row.solar = output(fields.solar);
        if (parse.windColumn)
            row.wind = output(fields.wind);
    }
    // The parse's peak supply wins when it is positive; only the 2011 layout falls back to its
    // capacity figure.
    if (parse.peakSupply && *parse.peakSupply > 0)
        demand.peakSupply = *parse.peakSupply;
    else if (parse.capacity && *parse.capacity > 0 && parse.layout == DemandLayout::Y2011)
        demand.peakSupply = *parse.capacity;
    // Date and time are joined with one space: "2023/10/6" and "23:55" give "2023/10/6 23:55".
    // With no time, the trailing space is trimmed away.
    if (parse.stampDate)
        demand.stamp = (*parse.stampDate + u' ' + parse.stampTime.value_or(QString())).trimmed();
    demand.readAt = readAt;
    demand.todayPeaks = outlook.today;
    demand.tomorrowPeaks = outlook.tomorrow;
    return record;
}

DemandParse parseOfHistoryDay(const HistoryDay &day) {
    DemandParse parse;
    // The layout is Today even for a record without demand, so that parse has no rows but a known
    // layout.
    parse.layout = DemandLayout::Today;
    if (!day.demand)
        return parse;
    const DayDemand &demand = *day.demand;
    // Dates and times are written in the forms dateOfField and minuteOf accept, e.g. "2023/10/6"
    // and "7:00".
    const QString date = day.day.toString(QStringLiteral("yyyy/M/d"));
    const auto text = [](const std::optional<double> &value) {
        return value ? numberText(*value) : QString();
    };
    for (int hour = 0; hour < 24; ++hour) {
        const HourRecord &row = demand.hours[hour];
        // Field 4 is left empty; field 5 holds the supply, where historyDayOf reads it for the
        // Today layout.
        parse.hourly << QStringList{date,
                                    QStringLiteral("%1:00").arg(hour),
                                    text(row.actual),
                                    text(row.forecast),
                                    QString(),
                                    text(row.supply)};
    }
    parse.fiveMinute.reserve(288);
    for (int slot = 0; slot < 288; ++slot) {
        const FiveMinuteRecord &row = demand.fiveMinutes[slot];
        FiveMinuteRow &five = parse.fiveMinute.emplace_back();
        five.date = day.day;
        five.minute = qint16(slot * 5);
        // A zero or missing actual becomes unset, as a zero hourly demand is read as unpublished.
        five.actual = row.actual && *row.actual > 0 ? row.actual : std::nullopt;
        five.solar = row.solar;
        five.wind = row.wind;
        // A column counts as present once any one slot has a value for it.
        parse.solarColumn = parse.solarColumn || row.solar.has_value();
        parse.windColumn = parse.windColumn || row.wind.has_value();
    }
    // The conversion to qint32 drops any fraction of the stored figure.
    if (demand.peakSupply)
        parse.peakSupply = qint32(*demand.peakSupply);
    if (!demand.stamp.isEmpty()) {
        // The stamp splits at its first space back into date and time; a stamp with no space gives
        // an empty time.
        parse.stampDate = demand.stamp.section(u' ', 0, 0);
        parse.stampTime = demand.stamp.section(u' ', 1);
    }
    return parse;
}

} // namespace kapparo
