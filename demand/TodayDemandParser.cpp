/*
 * Reads the operator's demand CSV of today's layout: a stamp line, a block giving the peak supply,
 * an hourly table and a five-minute table, each table found by its "DATE,TIME," heading and its
 * columns by their names. detectDemandLayout tells this layout from the 2011 one, and
 * parseAnyDemand sends the text to the matching reader. parseTodayDemand walks the lines once,
 * keeping only the first table of each kind, and then, by tepcomode "hour" or "5min", chooses the
 * latest row with an actual and derives its time and the capacity, which is that hour's supply
 * where the hourly table gives one and the peak supply otherwise. hasPublishedRow and
 * frozenStampNote answer questions about a finished parse.
 */
#include "demand/TodayDemandParser.h"

#include "core/CsvLines.h"
#include "core/Text.h"

#include <QStringView>
#include <QTimeZone>

#include <algorithm>

namespace kapparo {

namespace {

using csv::Fields;
using csv::fieldsOf;
using csv::firstField;
using csv::folded;

// Both tables begin with these two fields; every later column is found by name, so the operators'
// column orders may differ.
constexpr QStringView kTableHeading = u"DATE,TIME,";

// Lines ended by LF or CR LF; at most kMaxDemandLines lines.
class Lines : public csv::Lines {
public:
    explicit Lines(QStringView text) : csv::Lines(text, kMaxDemandLines) {}
};

// Either heading is accepted; the figure is on the line after it.
bool isPeakSupplyHeading(QStringView line) {
    const QString name = folded(firstField(line));
    return name == u"ピーク時供給力(万kW)" || name == u"需要ピーク時供給力(万kW)";
}

// Where the columns of a "DATE,TIME," table are, by their names; -1 where there is none.
struct Columns {
    int actual = -1;
    int forecast = -1;
    int usage = -1;
    int supply = -1;
    int solar = -1;       // five-minute solar output (万kW)
    int solarShare = -1;  // the operator's own solar percentage of demand
    int wind = -1;        // five-minute wind output (万kW)
    bool minutes = false; // the actual column names an interval in minutes ("(5分間隔値)")
};

// Starts at field 2, past date and time; the first column of each kind wins, and the else-if chain
// lets a name fill at most one kind, so a name starting 当日実績 is taken as the actual before any
// later test.
Columns columnsOf(QStringView heading) {
    Columns columns;
    const Fields fields = fieldsOf(heading);
    for (int i = 2; i < fields.size(); ++i) {
        const QString name = folded(fields[i]);
        if (columns.actual < 0 && name.startsWith(u"当日実績")) {
            columns.actual = i;
            columns.minutes = name.contains(u'分');
        } else if (columns.forecast < 0 &&
                   (name.startsWith(u"予測値") || name.startsWith(u"予想値"))) {
            columns.forecast = i;
        } else if (columns.usage < 0 && name.startsWith(u"使用率")) {
            columns.usage = i;
        } else if (columns.supply < 0 && name.startsWith(u"供給力")) {
            columns.supply = i;
        } else if (columns.solar < 0 && name.startsWith(u"太陽光発電実績")) {
            columns.solar = i;
        } else if (columns.solarShare < 0 && name.startsWith(u"太陽光発電量") &&
                   name.contains(u"割合")) {
            columns.solarShare = i;
        } else if (columns.wind < 0 && name.startsWith(u"風力発電実績")) {
            columns.wind = i;
        }
    }
    return columns;
}

// Detection wants an actual and a usage or supply column, so a five-minute heading of actual and
// solar only does not mark the layout.
bool isTodayHourlyHeading(QStringView line) {
    if (!line.startsWith(kTableHeading))
        return false;
    const Columns columns = columnsOf(line);
    return columns.actual >= 0 && (columns.usage >= 0 || columns.supply >= 0);
}

// A table row begins with its date ("2026/2/5", "2026/02/05"); a blank line, a line of commas
// only or the next heading ends the table.
bool isDatedRow(QStringView firstFieldText) {
    // A digit first and a slash anywhere; an empty field, a line of commas or a heading fails and
    // ends the table.
    return !firstFieldText.isEmpty() && firstFieldText.front().isDigit() &&
           csv::indexOf(firstFieldText, u'/') >= 0;
}

QStringView fieldAt(const Fields &fields, int index) {
    // A column of -1 or past the row's end reads as empty, so short rows and absent columns need
    // no other check.
    return index >= 0 && index < fields.size() ? csv::trimmed(fields[index]) : QStringView();
}

QString fieldText(const Fields &fields, int index) {
    return fieldAt(fields, index).toString();
}

bool hasActual(const QStringList &row) {
    // Field 2 is the actual because the hourly rows are stored as date, time, actual, forecast,
    // usage, supply.
    return row.size() > 2 && leadingNumber(row[2]) > 0;
}

// Returns a 1-based index, 0 when none: actuals in the first 14 rows and blanks after give 14.
int lastWithActual(const QList<QStringList> &table) {
    for (qsizetype i = table.size(); i > 0; --i)
        if (hasActual(table[i - 1]))
            return int(i);
    return 0;
}

int leadingIntOf(QStringView text) {
    return leadingInt(text.toString());
}

// A row's actual as the chosen row is found: a leading number above 0.
bool hasActual(QStringView actual) {
    if (actual.isEmpty() || actual.front() < u'0' || actual.front() > u'9')
        return leadingNumber(actual.toString()) > 0; // a sign, a point or no figure: the full rule
    qsizetype digits = 0;
    while (digits < actual.size() && actual[digits] >= u'0' && actual[digits] <= u'9')
        ++digits;
    if (digits > 300 || (digits < actual.size() && actual[digits] == u'.'))
        return leadingNumber(actual.toString()) > 0; // a fraction, or too long to be finite
    for (qsizetype i = 0; i < digits; ++i)
        if (actual[i] != u'0')
            return true;
    return false;
}

// The n-th field, counted from 0, between separators: part("11:30", ':', 1) reads "30", and
// part("11:30", ':', 2) is 0 because there is no such field.
int part(QStringView text, QChar separator, int n) {
    qsizetype start = 0;
    for (int i = 0; i < n; ++i) {
        start = text.indexOf(separator, start);
        if (start < 0)
            return 0;
        ++start;
    }
    const qsizetype end = text.indexOf(separator, start);
    return leadingIntOf(end < 0 ? text.sliced(start) : text.sliced(start, end - start));
}

struct DateHour {
    int year, month, day, hour;
    bool operator==(const DateHour &) const = default;
};

// Compared as numbers rather than text, so "2026/02/05" and "2026/2/5" can match.
DateHour dateHourOf(QStringView date, QStringView time) {
    return {part(date, u'/', 0), part(date, u'/', 1), part(date, u'/', 2), part(time, u':', 0)};
}

// The supply of the hour a five-minute row falls in, 0 when the hourly table has none.
int supplyOfHour(const QList<QStringList> &hourly, QStringView date, QStringView time) {
    const DateHour wanted = dateHourOf(date, time);
    for (const QStringList &row : hourly)
        if (dateHourOf(row[0], row[1]) == wanted)
            return leadingInt(row[5]);
    return 0;
}

// Japan keeps no summer time: without the zone database, nine hours ahead of UTC is the same.
const QTimeZone &japanZone() {
    // Worked out once, on the first call.
    static const QTimeZone zone = [] {
        QTimeZone tokyo("Asia/Tokyo");
        return tokyo.isValid() ? tokyo : QTimeZone(9 * 3600);
    }();
    return zone;
}

struct Table {
    enum Kind { None, Hourly, FiveMinute } kind = None;
    Columns columns;
};

} // namespace

DemandLayout detectDemandLayout(const QString &text) {
    Lines lines(text);
    QStringView line;
    bool stamp = false, legacySign = false;
    while (lines.next(line)) {
        if (isTodayHourlyHeading(line))
            return DemandLayout::Today;
        // count() is the number of the line just read, so this is the first line, which takes no
        // part in the later tests.
        if (lines.count() == 1) {
            stamp = line.contains(u"UPDATE");
            continue;
        }
        if (line.contains(u"メッセージ")) {
            legacySign = true;
            continue;
        }
        // The rows the 2011 reader takes: 3 or 4 fields with a colon, from line 8 on.
        const qsizetype commas = line.count(u',');
        legacySign = legacySign || (lines.count() > 7 && (commas == 2 || commas == 3) &&
                                    line.contains(u':') && !line.contains(u"UPDATE") &&
                                    !line.contains(QChar(0xFF5E)) && isDatedRow(firstField(line)));
    }
    const bool crlf = text.contains(QStringLiteral("\r\n"));
    return crlf && stamp && legacySign ? DemandLayout::Y2011 : DemandLayout::Unknown;
}

DemandParse parseTodayDemand(const QString &text, const QString &tepcomode) {
    DemandParse result;
    result.layout = DemandLayout::Today;

    Lines lines(text);
    QStringView line;
    bool peakHeadingSeen = false, peakPending = false;
    Table table;
    bool hourlyRead = false, fiveMinuteRead = false;
    struct {
        int row = 0; // the last five-minute row with an actual, its fields as in the file
        QStringView date, time, actual;
    } lastFiveMinute;
    while (lines.next(line)) {
        // Only the first line can be the stamp; a first line without "UPDATE" leaves both stamp
        // fields unset.
        if (lines.count() == 1 && line.contains(u"UPDATE")) {
            // "2026/2/5 15:40 UPDATE" (Okinawa's padded with commas): blank-separated fields.
            const QList<QStringView> parts = line.split(u' ');
            result.stampDate = parts[0].toString();
            result.stampTime = parts.size() > 1 ? parts[1].toString() : QString();
            continue;
        }
        // Only the line right after the first peak heading is read; a first field not starting
        // with a digit leaves the peak supply unset, and the line still goes through the table
        // tests below.
        if (peakPending) {
            peakPending = false;
            const QStringView value = firstField(line);
            if (!value.isEmpty() && value.front().isDigit())
                result.peakSupply = leadingIntOf(value);
        }
        if (line.startsWith(kTableHeading)) {
            const Columns columns = columnsOf(line);
            // Any new heading ends the current table, even one that is skipped.
            table = {};
            if (columns.actual < 0)
                continue;
            // A table whose actual column does not name minutes is five-minute once an hourly
            // table has been read, so the second table counts as five-minute without the marker.
            const bool fiveMinute = columns.minutes || hourlyRead;
            if (fiveMinute ? fiveMinuteRead : hourlyRead)
                continue; // only the first table of each kind
            (fiveMinute ? fiveMinuteRead : hourlyRead) = true;
            table = {fiveMinute ? Table::FiveMinute : Table::Hourly, columns};
            if (fiveMinute) {
                result.fiveMinute.reserve(24 * 12); // a day's rows, in one allocation
                result.solarColumn = columns.solar >= 0;
                result.windColumn = columns.wind >= 0;
            }
            continue;
        }
        if (table.kind != Table::None) {
            const Fields fields = fieldsOf(line);
            // A row that is not dated ends the table and, with no continue, is tested below as a
            // possible peak heading.
            if (!isDatedRow(csv::trimmed(fields[0]))) {
                table = {};
            } else if (table.kind == Table::Hourly) {
                const Columns &c = table.columns;
                result.hourly.append({fieldText(fields, 0), fieldText(fields, 1),
                                      fieldText(fields, c.actual), fieldText(fields, c.forecast),
                                      fieldText(fields, c.usage), fieldText(fields, c.supply)});
                continue;
            } else {
                const Columns &c = table.columns;
                const QStringView date = fieldAt(fields, 0), time = fieldAt(fields, 1),
                                  actual = fieldAt(fields, c.actual);
                result.fiveMinute.append(
                    fiveMinuteRowOf(date, time, actual, fieldAt(fields, c.solar),
                                    fieldAt(fields, c.solarShare), fieldAt(fields, c.wind)));
                // The count after appending is the 1-based index of this row, the same numbering
                // lastWithActual uses for the hourly table.
                if (hasActual(actual))
                    lastFiveMinute = {int(result.fiveMinute.size()), date, time, actual};
                continue;
            }
        }
        if (!peakHeadingSeen && isPeakSupplyHeading(line)) {
            peakHeadingSeen = true;
            peakPending = true;
        }
    }
    result.linesRead = lines.count();
    // The peak supply is the fallback capacity; a chosen row's hour supply above 0 replaces it
    // below.
    result.capacity = result.peakSupply;

    const bool hourMode = tepcomode == u"hour";
    // Any other mode leaves rowChosen false and no row chosen.
    if (!hourMode && tepcomode != u"5min")
        return result;
    result.rowChosen = true;
    QStringView date, time;
    int supply = 0;
    if (hourMode) {
        // The hourly row gives its own supply; a five-minute row looks up its hour in the hourly
        // table.
        result.row = lastWithActual(result.hourly);
        if (result.row > 0) {
            const QStringList &row = result.hourly[result.row - 1];
            result.rowTime = row[1];
            result.rowDemand = row[2];
            date = row[0];
            time = row[1];
            supply = leadingInt(row[5]);
        }
    } else {
        result.row = lastFiveMinute.row;
        if (result.row > 0) {
            result.rowTime = lastFiveMinute.time.toString();
            result.rowDemand = lastFiveMinute.actual.toString();
            date = lastFiveMinute.date;
            time = lastFiveMinute.time;
            supply = supplyOfHour(result.hourly, date, time);
        }
    }
    QDateTime at = normalisedDateTime(0, 0, 0, 0, 0);
    if (result.row > 0) {
        at = normalisedDateTime(part(date, u'/', 0), part(date, u'/', 1), part(date, u'/', 2),
                                part(time, u':', 0), part(time, u':', 1));
        if (supply > 0)
            result.capacity = supply;
    }
    // In hour mode the time is an hour after the row's: a row at 14:00 gives 15:00; this applies
    // also when no row was found.
    result.rowDateTime = hourMode ? at.addSecs(3600) : at;
    return result;
}

DemandParse parseAnyDemand(const QString &text, const QString &tepcomode, bool legacyFallback) {
    const DemandLayout layout = detectDemandLayout(text);
    if (layout == DemandLayout::Today)
        return parseTodayDemand(text, tepcomode);
    // Without the fallback, an unknown layout gives an empty result marked Unknown rather than a
    // guess by the 2011 reader.
    if (layout == DemandLayout::Unknown && !legacyFallback) {
        DemandParse result;
        result.layout = DemandLayout::Unknown;
        return result;
    }
    DemandParse result = parseDemand(text, tepcomode);
    // The 2011 reader fills only the capacity, so it is copied to the peak supply to give both
    // layouts the same field.
    result.peakSupply = result.capacity;
    return result;
}

// Once a row was chosen, the answer is whether one was found; otherwise any hourly row with an
// actual or any five-minute row with an actual set counts.
bool hasPublishedRow(const DemandParse &parse) {
    if (parse.rowChosen)
        return parse.row > 0;
    return lastWithActual(parse.hourly) > 0 ||
           std::any_of(parse.fiveMinute.cbegin(), parse.fiveMinute.cend(),
                       [](const FiveMinuteRow &row) { return row.actual.has_value(); });
}

QString frozenStampNote(const DemandParse &parse, const QDateTime &now) {
    if (!parse.stampDate || !parse.stampTime || !now.isValid())
        return {};
    const QString &date = *parse.stampDate;
    const QString &time = *parse.stampTime;
    const QDate day(part(date, u'/', 0), part(date, u'/', 1), part(date, u'/', 2));
    const QTime clock(part(time, u':', 0), part(time, u':', 1));
    if (!day.isValid() || !clock.isValid())
        return {};
    const QDateTime stamp(day, clock, japanZone());
    // The stamp is read as Japan's time; only more than two hours counts: stamp 10:00 and now
    // 12:30 of the same day are 9000 s apart, above 7200, so the note is given, while exactly 2
    // hours, or a stamp after now, gives none.
    if (stamp.secsTo(now) <= 2 * 3600)
        return {};
    return QStringLiteral("データは") + date + u' ' + time +
           QStringLiteral("から更新されていません。");
}

} // namespace kapparo
