#include "demand/DemandOutlook.h"

#include "core/CsvLines.h"
#include "demand/DemandParser.h"

#include <cmath>

namespace kapparo {

namespace {

using csv::Fields;

enum Kind { DemandSupply, DemandExpected, UsageSupply, UsageExpected, Highest, KindCount };

// Where a block's heading puts its columns; the first column is always the block's own value.
struct Columns {
    int band = -1;
    int reserve = -1;
    int usage = -1;
};

// What one block's value line says; unset where a field is empty or no number.
struct Block {
    bool seen = false; // the heading was there (its value line may still be empty)
    std::optional<double> value;
    QString band;
    std::optional<double> reserve;
    std::optional<double> usage;
};

// The blocks' names without the day's prefix and the unit; the first of each is today's
// layout, the others the names some areas write.
Kind kindOf(QStringView name) {
    if (name == u"ピーク時供給力" || name == u"需要ピーク時供給力")
        return DemandSupply;
    if (name == u"予想最大電力" || name == u"需要ピーク時予想最大電力")
        return DemandExpected;
    if (name == u"使用率ピーク時供給力")
        return UsageSupply;
    if (name == u"使用率ピーク時予想電力" || name == u"使用率ピーク時予想最大電力")
        return UsageExpected;
    if (name == u"最大使用率")
        return Highest;
    return KindCount;
}

struct Heading {
    Kind kind = KindCount;
    int day = 0; // 0 today, 1 tomorrow
    Columns columns;
};

// A block heading, or kind KindCount for any other line.
Heading headingOf(QStringView line) {
    Heading heading;
    const QString first = csv::folded(csv::firstField(line));
    QStringView name(first);
    if (name.startsWith(u"翌日")) {
        heading.day = 1;
        name = name.sliced(2);
        if (name.startsWith(u'の'))
            name = name.sliced(1);
    }
    for (const QStringView unit : {QStringView(u"(万kW)"), QStringView(u"(%)")}) {
        if (name.endsWith(unit)) {
            name.chop(unit.size());
            break;
        }
    }
    heading.kind = kindOf(name);
    if (heading.kind == KindCount || (heading.kind == Highest && heading.day == 1))
        return {};

    const Fields fields = csv::fieldsOf(line);
    for (int i = 1; i < fields.size(); ++i) {
        const QString column = csv::folded(fields[i]);
        if (heading.columns.band < 0 && column == u"時間帯")
            heading.columns.band = i;
        else if (heading.columns.reserve < 0 && column.contains(u"予備率"))
            heading.columns.reserve = i;
        else if (heading.columns.usage < 0 && column.contains(u"使用率"))
            heading.columns.usage = i;
    }
    if (heading.kind == Highest)
        heading.columns.usage = 0;
    return heading;
}

// A figure of a value line; nothing for an empty field, a placeholder such as "*", or a number
// too large to be a figure.
std::optional<double> numberOf(const Fields &fields, int index) {
    if (index < 0 || index >= fields.size())
        return std::nullopt;
    bool ok = false;
    const double value = fields[index].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e8)
        return std::nullopt;
    return value;
}

Block blockOf(QStringView line, const Columns &columns) {
    const Fields fields = csv::fieldsOf(line);
    Block block;
    block.seen = true;
    block.value = numberOf(fields, 0);
    if (columns.band >= 0 && columns.band < fields.size())
        block.band = normalisedBand(fields[columns.band].toString());
    block.reserve = numberOf(fields, columns.reserve);
    block.usage = numberOf(fields, columns.usage);
    return block;
}

// A figure that is at least 1 once rounded to the whole number it is kept as.
bool isPositive(const std::optional<double> &value) {
    return value && std::lround(*value) > 0;
}

// One peak from its supply block and its expected-demand block. Nothing of it is kept unless a
// usage is known: a peak without one is not yet published (zeros and empty fields alike).
PeakForecast peakOf(const Block &supply, const Block &expected) {
    PeakForecast peak;
    if (!isPositive(supply.value))
        return peak;
    peak.supply = qint32(std::lround(*supply.value));
    if (isPositive(expected.value))
        peak.expected = qint32(std::lround(*expected.value));
    if (isPositive(supply.usage))
        peak.usagePercent = int(std::lround(*supply.usage));
    else if (peak.expected && *peak.supply > 0)
        peak.usagePercent = int(std::lround(double(*peak.expected) * 100.0 / *peak.supply));
    if (!peak.usagePercent || *peak.usagePercent <= 0)
        return {};
    if (supply.reserve)
        peak.reservePercent = int(std::lround(*supply.reserve));
    peak.band = !supply.band.isEmpty() ? supply.band : peak.expected ? expected.band : QString();
    return peak;
}

// "8:00", "08:00" -> hours and minutes; false for anything else.
bool clockOf(QStringView text, int &hour, int &minute) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 1 || colon > 2 || text.size() - colon != 3)
        return false;
    bool hourOk = false, minuteOk = false;
    for (const QChar c : text)
        if (c != u':' && !c.isDigit())
            return false;
    hour = text.first(colon).toInt(&hourOk);
    minute = text.sliced(colon + 1).toInt(&minuteOk);
    return hourOk && minuteOk && hour <= 24 && minute <= 59;
}

} // namespace

QString normalisedBand(const QString &text) {
    const QStringView band = QStringView(text).trimmed();
    qsizetype dash = -1;
    for (const char16_t separator : {u'\uFF5E', u'\u301C', u'~'}) {
        dash = band.indexOf(QChar(separator));
        if (dash >= 0)
            break;
    }
    int fromHour = 0, fromMinute = 0, toHour = 0, toMinute = 0;
    if (dash < 0 || !clockOf(band.first(dash).trimmed(), fromHour, fromMinute) ||
        !clockOf(band.sliced(dash + 1).trimmed(), toHour, toMinute))
        return {};
    return QStringLiteral("%1:%2\u301C%3:%4")
        .arg(fromHour)
        .arg(fromMinute, 2, 10, QChar(u'0'))
        .arg(toHour)
        .arg(toMinute, 2, 10, QChar(u'0'));
}

DemandOutlook readDemandOutlook(const QString &text) {
    Block blocks[2][KindCount];
    csv::Lines lines(text, kMaxDemandLines);
    QStringView line;
    const Heading none;
    Heading pending; // the heading whose value line comes next
    while (lines.next(line)) {
        const QChar first = line.isEmpty() ? QChar(u',') : line.front();
        // Value lines and table rows begin with a digit or a comma; headings never do.
        if (!first.isDigit() && first != u',' && !line.startsWith(u"DATE,")) {
            const Heading heading = headingOf(line);
            if (heading.kind != KindCount) {
                Block &block = blocks[heading.day][heading.kind];
                pending = block.seen ? none : heading; // the first block of a name counts
                block.seen = true;
                continue;
            }
        }
        if (pending.kind != KindCount)
            blocks[pending.day][pending.kind] = blockOf(line, pending.columns);
        pending = none;
    }

    DemandOutlook outlook;
    DayOutlook *days[2] = {&outlook.today, &outlook.tomorrow};
    for (int day = 0; day < 2; ++day) {
        const Block *b = blocks[day];
        days[day]->demandPeak = peakOf(b[DemandSupply], b[DemandExpected]);
        // The 2011 layout has no usage-peak blocks: its one peak is both.
        days[day]->usagePeak = b[UsageSupply].seen || b[UsageExpected].seen
                                   ? peakOf(b[UsageSupply], b[UsageExpected])
                                   : days[day]->demandPeak;
    }
    const Block &highest = blocks[0][Highest];
    if (isPositive(highest.usage)) {
        outlook.highestUsage = int(std::lround(*highest.usage));
        outlook.highestUsageBand = highest.band;
    }
    return outlook;
}

} // namespace kapparo
