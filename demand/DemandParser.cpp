#include "demand/DemandParser.h"

#include "core/Text.h"

#include "core/CsvLines.h"

#include <QStringView>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kapparo {

namespace {

const QString kMessageSuffix = QStringLiteral(" [東京電力より]");

// Fields separated by a character, numbered from 1; "" beyond the last one.
QStringView nthField(QStringView text, QChar separator, int n) {
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype next = text.indexOf(separator, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int leadingIntOf(QStringView text) {
    return leadingInt(text.toString());
}

QStringList fieldsOf(QStringView line, qsizetype count) {
    QStringList fields;
    fields.reserve(count);
    qsizetype start = 0;
    for (qsizetype comma; (comma = line.indexOf(u',', start)) >= 0; start = comma + 1)
        fields.append(line.mid(start, comma - start).toString());
    fields.append(line.mid(start).toString());
    return fields;
}

// Position of the next CR LF from pos, -1 when there is none.
qsizetype nextLineEnd(QStringView text, qsizetype pos) {
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', pos);
        if (cr < 0 || cr + 1 >= text.size())
            return -1;
        if (text[cr + 1] == u'\n')
            return cr;
        pos = cr + 1;
    }
}

// What the classification needs to know of a line, found in one pass.
struct LineFacts {
    qsizetype fields = 0; // comma-separated; 0 for an empty line
    bool colon = false;
    bool update = false;
    bool fullwidthTilde = false;
    bool heading = false;
};

LineFacts factsOf(QStringView line) {
    static constexpr QStringView kUpdate = u"UPDATE";
    static constexpr QStringView kHeading = u"メッセージ";
    LineFacts facts;
    if (line.isEmpty())
        return facts;
    facts.fields = 1;
    const QChar *begin = line.data();
    const QChar *end = begin + line.size();
    for (const QChar *p = begin; p != end; ++p) {
        switch (p->unicode()) {
        case u',':
            ++facts.fields;
            break;
        case u':':
            facts.colon = true;
            break;
        case 0xFF5E: // "～"; the wave dash U+301C does not count
            facts.fullwidthTilde = true;
            break;
        case u'U':
            facts.update = facts.update || line.sliced(p - begin).startsWith(kUpdate);
            break;
        case 0x30E1: // the first character of the heading
            facts.heading = facts.heading || line.sliced(p - begin).startsWith(kHeading);
            break;
        default:
            break;
        }
    }
    return facts;
}

// leadingNumber(text) != 0 without building a number for the usual short figures.
bool hasNonZeroLeadingNumber(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    bool nonZero = false;
    qsizetype digits = 0;
    for (bool dotSeen = false; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.' && !dotSeen) {
            dotSeen = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        ++digits;
        nonZero = nonZero || c != u'0';
    }
    // Very long digit runs may overflow to a number that reads as 0: leave them to the rule.
    return digits <= 300 ? nonZero : leadingNumber(text.toString()) != 0;
}

// Hourly rows: the run from row 1 while the demand has a non-zero leading number and is no date.
// The chosen row is the last of the run (five-minute rows: the same without the date test, found
// as the rows are read).
int lastOfRun(const QList<QStringList> &table, bool refuseSlash) {
    int row = 0;
    for (const QStringList &fields : table) {
        const QString &demand = fields[2];
        if (!hasNonZeroLeadingNumber(demand) || (refuseSlash && demand.contains(u'/')))
            break;
        ++row;
    }
    return row;
}

// A number of at most 60 characters, "-"? digits ("." digits)?, as std::from_chars reads it;
// nothing for any other text, which the callers leave to Qt's own reading.
std::optional<double> plainNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 60)
        return std::nullopt;
    char ascii[64];
    qsizetype i = 0, digits = 0, dot = -1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            ++digits;
        else if (u == u'.' && dot < 0 && digits > 0)
            dot = i;
        else if (!(u == u'-' && i == 0))
            return std::nullopt;
        ascii[i++] = char(u);
    }
    if (digits == 0 || (dot >= 0 && dot == i - 1))
        return std::nullopt;
    if (dot < 0 && digits <= 15) { // a whole number: exact as a double
        qint64 whole = 0;
        for (qsizetype k = ascii[0] == '-' ? 1 : 0; k < i; ++k)
            whole = whole * 10 + (ascii[k] - '0');
        return ascii[0] == '-' ? -double(whole) : double(whole);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + i, value);
    if (error != std::errc() || end != ascii + i)
        return std::nullopt;
    return value;
}

// leadingNumber() of a view, without a copy for the usual short figures.
double leadingNumberOf(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i == digitsStart || (i < n && text[i] == u'.') || text.front() == u'+')
        return leadingNumber(text.toString()); // no digits, a fraction or a "+": the full rule
    if (const std::optional<double> value = plainNumber(text.first(i)))
        return std::isfinite(*value) ? *value : 0;
    return leadingNumber(text.toString());
}

// A figure above 0: the field's leading number, the field no date.
std::optional<double> actualOf(QStringView field) {
    field = csv::trimmed(field);
    if (field.isEmpty() || csv::indexOf(field, u'/') >= 0)
        return std::nullopt;
    const double value = leadingNumberOf(field);
    return std::isfinite(value) && value > 0 ? std::optional(value) : std::nullopt;
}

// The whole field a finite number (as QString::toDouble reads it); nothing when empty.
std::optional<double> wholeNumberOf(QStringView field) {
    field = csv::trimmed(field);
    if (field.isEmpty())
        return std::nullopt;
    std::optional<double> value = plainNumber(field);
    if (!value) {
        bool ok = false;
        value = field.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    return std::isfinite(*value) ? value : std::nullopt;
}

// QStringView::toInt() without its conversion for the usual few digits.
int intOf(QStringView text, bool *ok) {
    if (text.isEmpty() || text.size() > 9)
        return text.toInt(ok);
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return text.toInt(ok);
        value = value * 10 + (c.unicode() - u'0');
    }
    *ok = true;
    return value;
}

QDate rowDateOf(QStringView field) {
    field = csv::trimmed(field);
    const qsizetype first = csv::indexOf(field, u'/');
    const qsizetype second = first < 0 ? -1 : csv::indexOf(field, u'/', first + 1);
    if (second < 0 || csv::indexOf(field, u'/', second + 1) >= 0)
        return {};
    bool ok[3] = {};
    const QDate date(intOf(field.first(first), &ok[0]),
                     intOf(field.sliced(first + 1, second - first - 1), &ok[1]),
                     intOf(field.sliced(second + 1), &ok[2]));
    return ok[0] && ok[1] && ok[2] ? date : QDate();
}

bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Day number of a proleptic Gregorian date with a year 0, as QDate's Julian day counts it.
qint64 julianDay(qint64 year, qint64 month, qint64 day) {
    const qint64 a = floorDiv(14 - month, 12);
    const qint64 y = year + 4800 - a;
    const qint64 m = month + 12 * a - 3;
    return day + floorDiv(153 * m + 2, 5) + 365 * y + floorDiv(y, 4) - floorDiv(y, 100) +
           floorDiv(y, 400) - 32045;
}

} // namespace

QDateTime normalisedDateTime(int year, int month, int day, int hour, int minute) {
    const qint64 months = qint64(month) - 1;
    const qint64 y = qBound(0, year, 9999) + floorDiv(months, 12);
    const qint64 m = months - 12 * floorDiv(months, 12) + 1;
    const QDate date = QDate::fromJulianDay(julianDay(y, m, 1) + (qint64(day) - 1));
    return QDateTime(date, QTime(0, 0), Qt::UTC).addSecs(qint64(hour) * 3600 + qint64(minute) * 60);
}

QString FiveMinuteRow::timeText() const {
    if (minute < 0)
        return {};
    return QStringLiteral("%1:%2")
        .arg(minute / 60, paddedHour ? 2 : 1, 10, QChar(u'0'))
        .arg(minute % 60, 2, 10, QChar(u'0'));
}

FiveMinuteRow fiveMinuteRowOf(QStringView date, QStringView time, QStringView actual,
                              QStringView solar, QStringView solarShare, QStringView wind) {
    FiveMinuteRow row;
    row.date = rowDateOf(date);
    time = csv::trimmed(time);
    const qsizetype colon = csv::indexOf(time, u':');
    if (colon >= 1 && colon <= 2 && time.size() == colon + 3 && allDigits(time.first(colon)) &&
        allDigits(time.sliced(colon + 1))) {
        const auto digit = [&time](qsizetype i) { return time[i].unicode() - u'0'; };
        const int hour = colon == 1 ? digit(0) : digit(0) * 10 + digit(1);
        const int minute = digit(colon + 1) * 10 + digit(colon + 2);
        if (hour <= 23 && minute <= 59) {
            row.minute = qint16(hour * 60 + minute);
            row.paddedHour = colon == 2;
        }
    }
    row.actual = actualOf(actual);
    row.solar = wholeNumberOf(solar);
    row.solarShare = wholeNumberOf(solarShare);
    row.wind = wholeNumberOf(wind);
    return row;
}

DemandParse parseDemand(const QString &text, const QString &tepcomode) {
    DemandParse result;
    const QStringView all(text);
    if (nextLineEnd(all, 0) < 0) {
        result.fatal = true;
        return result;
    }

    bool headingSeen = false;
    bool messagePending = false; // the line before this one was a heading
    QStringView messageLine;
    qsizetype pos = 0;
    int k = 0;
    qsizetype fiveMinuteRun = 0;
    struct {
        QStringView date, time, demand;
    } fiveMinuteChosen;
    while (k < kMaxDemandLines) {
        const qsizetype end = nextLineEnd(all, pos);
        if (end < 0)
            break; // the text after the last CR LF is not read
        ++k;
        const QStringView line = all.mid(pos, end - pos);
        pos = end + 2;

        const LineFacts facts = factsOf(line);
        if (messagePending)
            messageLine = line;
        messagePending = facts.heading;
        if (facts.heading) {
            headingSeen = true;
            messageLine = {};
        }

        if (facts.fields == 0 || !facts.colon || facts.update)
            continue;
        if (k <= 3)
            result.capacity = leadingIntOf(nthField(line, u',', 1));
        if (k > 7 && facts.fields == 4 && !facts.fullwidthTilde) {
            result.hourly.append(fieldsOf(line, facts.fields));
        } else if (k > 7 && facts.fields == 3 && !facts.fullwidthTilde) {
            const csv::Fields fields = csv::fieldsOf(line);
            result.fiveMinute.append(fiveMinuteRowOf(fields[0], fields[1], fields[2]));
            // The chosen five-minute row: the last of the run from row 1 whose demand has a
            // non-zero leading number.
            if (fiveMinuteRun == result.fiveMinute.size() - 1 &&
                hasNonZeroLeadingNumber(fields[2])) {
                ++fiveMinuteRun;
                fiveMinuteChosen = {fields[0], fields[1], fields[2]};
            }
        }
    }
    result.linesRead = k;

    if (k >= 1) {
        const QStringView line1 = all.left(nextLineEnd(all, 0));
        if (line1.contains(u"UPDATE")) {
            result.stampDate = nthField(line1, u' ', 1).toString();
            result.stampTime = nthField(line1, u' ', 2).toString();
        }
    }

    if (headingSeen) {
        QString message = messageLine.toString();
        const qsizetype one = message.indexOf(u"1,");
        if (one >= 0)
            message.remove(one, 2);
        result.message = message + kMessageSuffix;
    }

    const bool hourMode = tepcomode == u"hour";
    if (!hourMode && tepcomode != u"5min")
        return result;
    result.rowChosen = true;
    QStringView date, time;
    if (hourMode) {
        result.row = lastOfRun(result.hourly, true);
        if (result.row > 0) {
            const QStringList &fields = result.hourly[result.row - 1];
            result.rowTime = fields[1];
            result.rowDemand = fields[2];
            date = fields[0];
            time = fields[1];
        }
    } else {
        result.row = int(fiveMinuteRun);
        if (result.row > 0) {
            result.rowTime = fiveMinuteChosen.time.toString();
            result.rowDemand = fiveMinuteChosen.demand.toString();
            date = fiveMinuteChosen.date;
            time = fiveMinuteChosen.time;
        }
    }
    result.rowDateTime = normalisedDateTime(
        leadingIntOf(nthField(date, u'/', 1)), leadingIntOf(nthField(date, u'/', 2)),
        leadingIntOf(nthField(date, u'/', 3)), leadingIntOf(nthField(time, u':', 1)),
        leadingIntOf(nthField(time, u':', 2)));
    if (hourMode)
        result.rowDateTime = result.rowDateTime.addSecs(3600);
    return result;
}

} // namespace kapparo
