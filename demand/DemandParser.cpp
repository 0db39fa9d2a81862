#include "demand/DemandParser.h"

#include "core/Text.h"

#include <QStringView>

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
bool hasNonZeroLeadingNumber(const QString &text) {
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
    return digits <= 300 ? nonZero : leadingNumber(text) != 0;
}

// Hourly rows: the run from row 1 while the demand has a non-zero leading number and is no date.
// Five-minute rows: the same without the date test. The chosen row is the last of the run.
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
        if (k > 7 && (facts.fields == 3 || facts.fields == 4) && !facts.fullwidthTilde)
            (facts.fields == 4 ? result.hourly : result.fiveMinute)
                .append(fieldsOf(line, facts.fields));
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
    const QList<QStringList> &table = hourMode ? result.hourly : result.fiveMinute;
    result.rowChosen = true;
    result.row = lastOfRun(table, hourMode);
    QStringView date, time;
    if (result.row > 0) {
        const QStringList &fields = table[result.row - 1];
        result.rowTime = fields[1];
        result.rowDemand = fields[2];
        date = fields[0];
        time = fields[1];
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
