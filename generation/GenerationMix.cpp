/*
 * Parses an area's half-hourly generation CSV into today's and yesterday's 48 half hours, then
 * turns the latest published half hour into panel texts, tooltips, cells, a notice and a status
 * record. readGenerationMix finds the header by its DATE cell, maps columns by name and splits
 * rows at plain commas into a 49-slot array. It shifts the slots by one when the file labels half
 * hours by their end. mixOfDay rolls a reading to the current Japan day, and each display function
 * goes through it, so a reading older than yesterday shows as nothing. Intensity is the
 * output-weighted mean of the fixed life-cycle factor table, and a half hour is late three hours
 * after its end.
 */
#include "generation/GenerationMix.h"

#include "core/Areas.h"
#include "core/CsvLines.h"
#include "core/Endpoints.h"
#include "core/PrefFolder.h"
#include "core/Text.h"
#include "market/MarketPrice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kapparo {

namespace {

// Half hours in a day, and the size of DayMix; Slots holds one more so that a 24:00 label has a
// place.
constexpr int kHalfHours = 48;

// The column names of the sources, folded to half-width, in MixSource order.
constexpr std::array<const char16_t *, kMixSources> kSourceColumns{
    u"原子力", u"火力(石炭)", u"火力(LNG)",      u"火力(石油)",   u"火力(その他)", u"水力",
    u"地熱",   u"バイオマス", u"太陽光発電実績", u"風力発電実績", u"その他"};

// A figure: nothing for an empty cell, 0 for one that is no number.
std::optional<double> figureOf(QByteArrayView field) {
    // An empty cell means the half hour is not yet published; a filled cell makes it published
    // even when it reads as 0.
    if (csv::unquoted(field).isEmpty())
        return std::nullopt;
    // A cell that is not a number, such as "abc", still yields 0.0 rather than nothing, so its
    // half hour counts as published.
    const std::optional<double> value = csv::numberOf(field);
    // Beyond any grid's output (10 million MW) is no figure either.
    return value && std::abs(*value) <= 1.0e7 ? *value : 0.0;
}

// "20260402", "2026/4/2" or "2025/10/01".
QDate dateOf(QByteArrayView text) {
    // The quotes come off first so that "\"20260402\"" parses like the bare form.
    text = csv::unquoted(text);
    const qsizetype a = text.indexOf('/');
    if (a < 0) {
        // Without a slash, only the 8-digit form is accepted; any other length gives an invalid
        // date and the row is skipped.
        if (text.size() != 8)
            return {};
        const auto year = csv::intOf(text.first(4));
        const auto month = csv::intOf(text.sliced(4, 2));
        const auto day = csv::intOf(text.sliced(6, 2));
        // Out-of-range parts such as month 13 give an invalid QDate, which the row loop skips like
        // an unparsed date.
        return year && month && day ? QDate(*year, *month, *day) : QDate();
    }
    return csv::slashDateOf(text);
}

// Minutes of "0:30", "00:30", "24:00" or "0:30:00" when on the half hour, else -1.
int minutesOf(QByteArrayView text) {
    text = csv::unquoted(text);
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return -1;
    QByteArrayView rest = text.sliced(colon + 1);
    // A seconds part is allowed only when it is zero, so "0:30:00" reads like "0:30" and "0:30:15"
    // is refused.
    if (const qsizetype second = rest.indexOf(':'); second >= 0) {
        if (csv::intOf(rest.sliced(second + 1)) != 0)
            return -1;
        rest = rest.first(second);
    }
    const auto hour = csv::intOf(text.first(colon));
    const auto minute = csv::intOf(rest);
    // Only whole and half hours pass, and 24 only as 24:00: "13:30" gives 810, "24:00" gives 1440,
    // and "13:15" gives -1.
    if (!hour || !minute || *hour < 0 || *hour > 24 || (*minute != 0 && *minute != 30) ||
        (*hour == 24 && *minute != 0))
        return -1;
    return *hour * 60 + *minute;
}

QString decodedHeader(QByteArrayView header) {
    // Stateless strict UTF-8 first; any decoding error sends the same bytes through the Shift_JIS
    // codec instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(header);
    if (utf8.hasError())
        text = QStringDecoder("Shift_JIS").decode(header);
    return text;
}

QString columnName(QStringView field) {
    QString name = csv::folded(field);
    // A quoted name keeps its quotes through folding; they are stripped here, and the inside is
    // trimmed, so the name can match the literals in columnsOf.
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
        name = name.sliced(1, name.size() - 2).trimmed();
    return name;
}

// Column indexes into a row, -1 when the header lacks the column. The two curtailment columns are
// optional and are not part of complete().
struct Columns {
    int date = -1;
    int time = -1;
    std::array<int, kMixSources> sources;
    int solarCurtailed = -1;
    int windCurtailed = -1;
    // readGenerationMix compares this with a row's cell count to tell a row cut short.
    int count = 0; // cells of the header
    bool complete() const {
        return date >= 0 && time >= 0 &&
               std::find(sources.cbegin(), sources.cend(), -1) == sources.cend();
    }
};

// Each column takes the first header cell of its name; a later duplicate is ignored. Names other
// than DATE and TIME must match exactly after folding.
Columns columnsOf(const QString &header) {
    Columns columns;
    // Every source starts as -1, so complete() fails for any source column the header lacks.
    columns.sources.fill(-1);
    const csv::Fields fields = csv::fieldsOf(header);
    columns.count = int(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = columnName(fields[i]);
        const auto take = [&](int &column) {
            if (column < 0)
                column = i;
        };
        if (name.compare(u"DATE", Qt::CaseInsensitive) == 0)
            take(columns.date);
        else if (name.compare(u"TIME", Qt::CaseInsensitive) == 0)
            take(columns.time);
        else if (name == u"太陽光出力制御量")
            take(columns.solarCurtailed);
        else if (name == u"風力出力制御量")
            take(columns.windCurtailed);
        else
            for (int s = 0; s < kMixSources; ++s)
                if (name == QStringView(kSourceColumns[std::size_t(s)]))
                    take(columns.sources[std::size_t(s)]);
    }
    return columns;
}

using ByteFields = QVarLengthArray<QByteArrayView, 24>;

// Splits at every comma with no quote handling: "a,,b" gives three fields with an empty middle
// one, a trailing comma gives a trailing empty field, and an empty line gives one empty field.
ByteFields fieldsOf(QByteArrayView line) {
    ByteFields fields;
    qsizetype start = 0;
    for (qsizetype comma; (comma = line.sliced(start).indexOf(',')) >= 0; start += comma + 1)
        fields.append(line.sliced(start, comma));
    fields.append(line.sliced(start));
    return fields;
}

// The lines of the body, LF or CR LF, the last without a line end too.
struct ByteLines {
    QByteArrayView text;
    qsizetype pos = 0;
    // A final line end yields no extra empty line, because pos then equals the text's size;
    // "a\r\nb" yields "a" and "b".
    bool next(QByteArrayView &line) {
        if (pos >= text.size())
            return false;
        qsizetype end = text.sliced(pos).indexOf('\n');
        // With no '\n' left, the rest of the text is the last line, and pos moves past the end.
        end = end < 0 ? text.size() : pos + end;
        line = text.sliced(pos, end - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = end + 1;
        return true;
    }
};

// A half hour as the file labels it: slot = minutes / 30, 0 … 48.
using Slots = std::array<HalfHourMix, kHalfHours + 1>;

// 810 gives "13:30", and 1440 gives "24:00"; the minutes are zero-padded to two digits, the hour
// is not.
QString clockText(int minutes) {
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString grouped(long long value) {
    // Digits get a comma every three from the right: 1234567 gives "1,234,567" and -1234 gives
    // "-1,234".
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return value < 0 ? u'-' + digits : digits;
}

QDateTime endOf(QDate day, int index, const QDateTime &japanNow) {
    // The half hour of index i ends (i + 1) × 30 minutes after the day's midnight in japanNow's
    // zone: index 26 ends at 13:30.
    return QDateTime(day, QTime(0, 0), japanNow.timeZone()).addSecs(qint64(index + 1) * 1800);
}

bool isLate(const MixHalfHour &half, const QDateTime &japanNow) {
    // Late means more than kMixLateSeconds (3 hours) have passed since the half hour's end, not
    // its start.
    return endOf(half.day, half.index, japanNow).secsTo(japanNow) > kMixLateSeconds;
}

// "（13:00〜13:30）" or, late, "（4月15日 21:00時点）".
QString whenText(const MixHalfHour &half, bool late) {
    // The late form shows the half hour's start: index 42 gives "21:00時点".
    if (late)
        return u'（' + QStringLiteral("%1月%2日 ").arg(half.day.month()).arg(half.day.day()) +
               clockText(half.index * 30) + QStringLiteral("時点）");
    return u'（' + bandText(half.index, half.index) + u'）';
}

// "太陽光 114万kW・風力 3万kW"
QString curtailedText(const HalfHourMix &mix) {
    QStringList parts;
    // Each source is listed only when its figure rounds to at least 1万kW, so 4 MW of wind is left
    // out while 1,142 MW of solar shows as 114.
    if (tenThousandKw(mix.solarCurtailedMw) > 0)
        parts << QStringLiteral("太陽光 %1万kW").arg(tenThousandKw(mix.solarCurtailedMw));
    if (tenThousandKw(mix.windCurtailedMw) > 0)
        parts << QStringLiteral("風力 %1万kW").arg(tenThousandKw(mix.windCurtailedMw));
    return parts.join(u'・');
}

// The latest half hour while it is current and curtailing.
std::optional<MixHalfHour> curtailing(const std::optional<GenerationMix> &mix,
                                      const QDateTime &japanNow) {
    const std::optional<MixHalfHour> latest = latestMixHalfHour(mix, japanNow);
    // A late half hour never counts as curtailing, so an old curtailment stays off every
    // curtailment text and cell.
    if (!latest || isLate(*latest, japanNow) || !hasCurtailment(latest->mix))
        return std::nullopt;
    return latest;
}

// A run of six half hours: its first index and the mean intensity over the six.
struct CleanWindow {
    int first = 0;
    double mean = 0;
};
// The last half hour of japanNow's day that has ended (-1 before 0:30): a half hour is published
// after it ends, and one still to come is not taken as in.
int lastEnded(const QDateTime &japanNow) {
    // At 13:45, 49,500,000 ms / 1,800,000 ms is 27, so the result is 26, the 13:00–13:30 half
    // hour; at 0:10 the result is -1, and no half hour of today is used.
    return std::min(japanNow.time().msecsSinceStartOfDay() / (30 * 60 * 1000), kHalfHours) - 1;
}

std::optional<CleanWindow> cleanestThreeHours(const DayMix &day, int last) {
    std::array<std::optional<double>, kHalfHours> intensity;
    // Only ended, published half hours get a value; the rest stay empty and break any window that
    // covers them.
    for (int i = 0; i <= last; ++i)
        if (day[std::size_t(i)].published)
            intensity[std::size_t(i)] = co2Intensity(day[std::size_t(i)]);
    std::optional<CleanWindow> best;
    // Each start from 0 to 42 is tried; a window counts only when all six of its half hours have a
    // value.
    for (int first = 0; first + 6 <= kHalfHours; ++first) {
        double sum = 0;
        bool whole = true;
        for (int i = first; i < first + 6 && whole; ++i) {
            whole = intensity[std::size_t(i)].has_value();
            if (whole)
                sum += *intensity[std::size_t(i)];
        }
        // A later window must be lower by more than 1e-9 to win, so on a tie the earliest window
        // is kept.
        if (whole && (!best || sum / 6 < best->mean - 1e-9))
            best = CleanWindow{first, sum / 6};
    }
    return best;
}

} // namespace

QString mixSourceName(MixSource source) {
    // The names are the texts' short names, not the file's column names in kSourceColumns.
    switch (source) {
    case MixSource::Nuclear:
        return QStringLiteral("原子力");
    case MixSource::Coal:
        return QStringLiteral("石炭");
    case MixSource::Lng:
        return QStringLiteral("LNG");
    case MixSource::Oil:
        return QStringLiteral("石油");
    case MixSource::OtherThermal:
        return QStringLiteral("その他火力");
    case MixSource::Hydro:
        return QStringLiteral("水力");
    case MixSource::Geothermal:
        return QStringLiteral("地熱");
    case MixSource::Biomass:
        return QStringLiteral("バイオマス");
    case MixSource::Solar:
        return QStringLiteral("太陽光");
    case MixSource::Wind:
        return QStringLiteral("風力");
    case MixSource::Other:
        return QStringLiteral("その他");
    }
    // Reached only for a value outside the enumerators; it gives an empty name.
    return {};
}

const std::array<EmissionFactor, kMixSources> &mixEmissionFactors() {
    // Life-cycle figures, g CO2-eq/kWh. The medians of IPCC AR5 WG3 Annex III (2014), table
    // A.III.2, where the report gives one; for solar, oil and the thermal or other generation the
    // files do not break down, the life-cycle defaults the public carbon-intensity maps use.
    static constexpr const char *ipcc = "IPCC AR5 WG3 Annex III（中央値）";
    static constexpr const char *maps = "公開のCO2強度マップが使うライフサイクル既定値";
    static const std::array<EmissionFactor, kMixSources> factors{{
        {MixSource::Nuclear, 12, ipcc},
        {MixSource::Coal, 820, ipcc},
        {MixSource::Lng, 490, ipcc},
        {MixSource::Oil, 650, maps},
        {MixSource::OtherThermal, 700, maps},
        {MixSource::Hydro, 24, ipcc},
        {MixSource::Geothermal, 38, ipcc},
        {MixSource::Biomass, 230, ipcc},
        {MixSource::Solar, 45, maps},
        {MixSource::Wind, 11, ipcc},
        {MixSource::Other, 700, maps},
    }};
    // The entries follow MixSource order, but co2Intensity reads each output through
    // factor.source, so the pairing does not rest on that order.
    return factors;
}

double HalfHourMix::total() const {
    // Only the sources are summed; curtailed output is never part of the total.
    double sum = 0;
    for (const double value : mw)
        sum += value;
    return sum;
}

std::optional<GenerationMix> readGenerationMix(QByteArrayView bytes, QDate japanToday) {
    // A UTF-8 byte order mark is dropped, so the header's first cell can still read as DATE.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    ByteLines lines{bytes};
    QByteArrayView line;
    Columns columns;
    // The column names are on the second line; a line or two more of notes are allowed.
    for (int i = 0; i < 5 && lines.next(line); ++i) {
        const qsizetype comma = line.indexOf(',');
        const QByteArrayView first = csv::unquoted(comma < 0 ? line : line.first(comma));
        // The first cell is matched on raw bytes, before any decoding, so only an ASCII DATE is
        // recognised here.
        if (first.compare("DATE", Qt::CaseInsensitive) == 0) {
            columns = columnsOf(decodedHeader(line));
            break;
        }
    }
    if (!columns.complete())
        return std::nullopt;

    const QDate yesterday = japanToday.addDays(-1);
    Slots today{}, before{};
    bool anyRow = false, anyDay = false, sawEndOfDay = false;
    int firstMinutes = -1;
    while (lines.next(line)) {
        const ByteFields fields = fieldsOf(line);
        // A row too short to reach the date and time cells is skipped rather than failing the
        // read.
        if (fields.size() <= std::max(columns.date, columns.time))
            continue;
        const QDate day = dateOf(fields[columns.date]);
        const int minutes = minutesOf(fields[columns.time]);
        if (!day.isValid() || minutes < 0)
            continue;
        // Every dated row counts, whatever its day, so anyRow can separate a file of other days
        // from a file with no rows yet.
        anyRow = true;
        // The first row's time tells whether the file starts at 0:30, which means it labels each
        // half hour by its end.
        if (firstMinutes < 0)
            firstMinutes = minutes;
        sawEndOfDay = sawEndOfDay || minutes == 24 * 60;
        // Only japanToday and the day before are kept; rows of other days still count toward
        // anyRow, firstMinutes and sawEndOfDay.
        if (day != japanToday && day != yesterday)
            continue;
        anyDay = true;
        HalfHourMix half;
        const auto read = [&](int column, double &into) {
            // A column the header lacks, or a cell past the row's end, counts as empty; a negative
            // figure is kept as 0, but it still marks the half hour published.
            const std::optional<double> value =
                column >= 0 && column < fields.size() ? figureOf(fields[column]) : std::nullopt;
            half.published = half.published || value.has_value();
            into = value ? std::max(*value, 0.0) : 0.0;
        };
        for (int s = 0; s < kMixSources; ++s)
            read(columns.sources[std::size_t(s)], half.mw[std::size_t(s)]);
        read(columns.solarCurtailed, half.solarCurtailedMw);
        read(columns.windCurtailed, half.windCurtailedMw);
        // A cut row fails the whole read only when it carries figures; a row of a date and a time
        // alone is a half hour still to come.
        if (half.published && fields.size() < columns.count)
            return std::nullopt; // a row cut short: the download broke off
        (day == japanToday ? today : before)[std::size_t(minutes / 30)] = half;
    }
    // A new month's file before its first row is a day with nothing published yet; a file of
    // other days only is none.
    if (!anyDay && anyRow)
        return std::nullopt;
    // Files that run 0:30 … 24:00 label a half hour by its end.
    const int shift = sawEndOfDay || firstMinutes == 30 ? 1 : 0;
    GenerationMix mix;
    mix.today = japanToday;
    for (int i = 0; i < kHalfHours; ++i) {
        mix.todayMix[std::size_t(i)] = today[std::size_t(i + shift)];
        mix.yesterdayMix[std::size_t(i)] = before[std::size_t(i + shift)];
    }
    return mix;
}

std::optional<GenerationMix> mixOfDay(const std::optional<GenerationMix> &mix, QDate japanToday) {
    // Nothing stays nothing, whatever the day.
    if (!mix)
        return std::nullopt;
    if (mix->today == japanToday)
        return mix;
    if (mix->today.addDays(1) == japanToday) {
        // Today's half hours start unpublished; only the old today moves over, as yesterday.
        GenerationMix moved;
        moved.today = japanToday;
        moved.yesterdayMix = mix->todayMix;
        return moved;
    }
    return std::nullopt;
}

std::optional<GenerationMix> mixAfterDownload(const std::optional<GenerationMix> &read,
                                              const std::optional<GenerationMix> &known,
                                              QDate japanToday) {
    const std::optional<GenerationMix> before = mixOfDay(known, japanToday);
    // A failed read keeps the known mix moved to japanToday, or nothing when the known mix is
    // older than yesterday.
    if (!read)
        return before;
    GenerationMix mix = *read;
    const auto anyPublished = [](const DayMix &day) {
        return std::any_of(day.cbegin(), day.cend(),
                           [](const HalfHourMix &half) { return half.published; });
    };
    // A reading for today with no published half hour of yesterday takes yesterday from the known
    // mix. A new month's file, for example, holds no row of the month before.
    if (before && read->today == japanToday && !anyPublished(mix.yesterdayMix))
        mix.yesterdayMix = before->yesterdayMix;
    return mix;
}

std::optional<MixHalfHour> latestMixHalfHour(const std::optional<GenerationMix> &mix,
                                             const QDateTime &japanNow) {
    const std::optional<GenerationMix> current = mixOfDay(mix, japanNow.date());
    if (!current)
        return std::nullopt;
    // Today is searched only up to the last half hour that has ended. Yesterday is then searched
    // from its end, so after midnight the previous day's last published half hour shows.
    for (int i = lastEnded(japanNow); i >= 0; --i)
        if (current->todayMix[std::size_t(i)].published)
            return MixHalfHour{current->today, i, current->todayMix[std::size_t(i)]};
    for (int i = kHalfHours - 1; i >= 0; --i)
        if (current->yesterdayMix[std::size_t(i)].published)
            return MixHalfHour{current->today.addDays(-1), i,
                               current->yesterdayMix[std::size_t(i)]};
    return std::nullopt;
}

std::array<int, kMixSources> mixShares(const HalfHourMix &mix) {
    // Shares are rounded one by one, so their sum need not be 100: three equal sources give 33
    // each, 99 in all.
    std::array<int, kMixSources> shares{};
    const double total = mix.total();
    // A sum of zero, such as an unpublished half hour, gives all zeros rather than a division by
    // zero.
    if (total <= 0)
        return shares;
    for (int s = 0; s < kMixSources; ++s)
        shares[std::size_t(s)] = int(std::lround(mix.mw[std::size_t(s)] * 100.0 / total));
    return shares;
}

std::optional<double> co2Intensity(const HalfHourMix &mix) {
    const double total = mix.total();
    if (total <= 0)
        return std::nullopt;
    // 600 MW of coal and 400 MW of solar give (600 × 820 + 400 × 45) / 1000 = 510 g/kWh.
    double grams = 0;
    for (const EmissionFactor &factor : mixEmissionFactors())
        grams += mix.output(factor.source) * factor.gramsPerKwh;
    return grams / total;
}

int tenThousandKw(double mw) {
    // lround rounds a half away from zero, so 5 MW gives 1 and 4 MW gives 0.
    return int(std::lround(mw / 10.0));
}

bool hasCurtailment(const HalfHourMix &mix) {
    return tenThousandKw(mix.solarCurtailedMw) > 0 || tenThousandKw(mix.windCurtailedMw) > 0;
}

QString mixLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    const std::optional<MixHalfHour> latest = latestMixHalfHour(mix, japanNow);
    const std::optional<double> co2 = latest ? co2Intensity(latest->mix) : std::nullopt;
    // No value can mean no current half hour or a half hour whose sources sum to zero. The "not
    // yet published" text needs both a mix for today and no published half hour, so a zero-sum
    // half hour gets the "取得できません" text.
    if (!co2)
        return mixOfDay(mix, japanNow.date()) && !latest
                   ? QStringLiteral("発電の内訳：今日の分はまだ発表されていません")
                   : QStringLiteral("発電の内訳：取得できません");
    const std::array<int, kMixSources> shares = mixShares(latest->mix);
    std::array<int, kMixSources> order;
    for (int s = 0; s < kMixSources; ++s)
        order[std::size_t(s)] = s;
    // Indexes are sorted by output, largest first; equal outputs keep MixSource order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return latest->mix.mw[std::size_t(a)] > latest->mix.mw[std::size_t(b)];
    });
    QStringList largest;
    for (int i = 0; i < 3; ++i) {
        const int s = order[std::size_t(i)];
        // Of the three largest sources, one whose share rounds to 0% is left out, so the line can
        // list fewer than three.
        if (shares[std::size_t(s)] > 0)
            largest << mixSourceName(MixSource(s)) + u' ' +
                           QString::number(shares[std::size_t(s)]) + u'%';
    }
    return QStringLiteral("CO2 %1g/kWh").arg(std::lround(*co2)) +
           whenText(*latest, isLate(*latest, japanNow)) + largest.join(u'・');
}

QString curtailmentLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    const std::optional<MixHalfHour> latest = curtailing(mix, japanNow);
    // An empty result means no curtailment line is shown.
    if (!latest)
        return {};
    return QStringLiteral("再エネ出力制御：") + curtailedText(latest->mix) + u'（' +
           bandText(latest->index, latest->index) + u'）';
}

QString cleanestHoursLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    const std::optional<GenerationMix> current = mixOfDay(mix, japanNow.date());
    // Only today's half hours count; yesterday's never give the cleanest window.
    const std::optional<CleanWindow> window =
        current ? cleanestThreeHours(current->todayMix, lastEnded(japanNow)) : std::nullopt;
    if (!window)
        return {};
    return QStringLiteral("今日いちばんクリーンな3時間：") +
           bandText(window->first, window->first + 5) +
           QStringLiteral("（平均 %1g/kWh）").arg(std::lround(window->mean));
}

QString mixToolTip(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    const std::optional<MixHalfHour> latest = latestMixHalfHour(mix, japanNow);
    const std::optional<double> co2 = latest ? co2Intensity(latest->mix) : std::nullopt;
    if (!co2)
        return mixOfDay(mix, japanNow.date()) && !latest
                   ? QStringLiteral(
                         "送配電事業者のエリア需給実績は、今日の分がまだ発表されていません。")
                   : QStringLiteral("送配電事業者のエリア需給実績を取得できていません。");
    QStringList lines{QStringLiteral("発電の内訳") + whenText(*latest, isLate(*latest, japanNow))};
    const std::array<int, kMixSources> shares = mixShares(latest->mix);
    for (int s = 0; s < kMixSources; ++s)
        lines << mixSourceName(MixSource(s)) + u' ' + QString::number(shares[std::size_t(s)]) +
                     QStringLiteral("%（") + grouped(std::llround(latest->mix.mw[std::size_t(s)])) +
                     QStringLiteral("MW）");
    lines << QStringLiteral("CO2 %1g/kWh：エリア内の発電ベース、ライフサイクル排出係数による推計")
                 .arg(std::lround(*co2))
          << QStringLiteral(
                 "（揚水・蓄電池・連系線は電気を時間や地域の間で動かすだけなので含みません）");
    // A value in co2 implies that latestMixHalfHour found a mix for today, so current holds a
    // value wherever it is read below.
    const std::optional<GenerationMix> current = mixOfDay(mix, japanNow.date());
    if (const QString cleanest = cleanestHoursLine(mix, japanNow); !cleanest.isEmpty())
        lines << cleanest;
    std::optional<double> low, high;
    // The range covers today's ended, published half hours with a nonzero total; yesterday's are
    // not in it, and neither is any half hour that has not ended.
    for (int i = 0; i <= lastEnded(japanNow); ++i)
        if (const HalfHourMix &half = current->todayMix[std::size_t(i)];
            const std::optional<double> value =
                half.published ? co2Intensity(half) : std::nullopt) {
            low = std::min(low.value_or(*value), *value);
            high = std::max(high.value_or(*value), *value);
        }
    // One figure where the day's half hours so far give one.
    if (low && std::lround(*low) == std::lround(*high))
        lines << QStringLiteral("今日の範囲：%1g/kWh").arg(std::lround(*low));
    else if (low)
        lines << QStringLiteral("今日の範囲：%1〜%2g/kWh")
                     .arg(std::lround(*low))
                     .arg(std::lround(*high));
    if (const std::optional<MixHalfHour> cut = curtailing(mix, japanNow))
        lines << QStringLiteral("再エネ出力制御中：使いきれない") + curtailedText(cut->mix) +
                     QStringLiteral("を捨てています。今は電気を使うのに良い時間です。");
    // The lines are joined with the CR constant.
    return lines.join(CR);
}

QString curtailmentTrayLine(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    if (!curtailing(mix, japanNow))
        return {};
    return QStringLiteral(
        "再エネ出力制御中：余った電気を捨てています。今は電気を使うのに良い時間です");
}

std::optional<CurtailmentNotice> curtailmentNotice(const std::optional<GenerationMix> &mix,
                                                   const QDateTime &japanNow,
                                                   const QString &areaLabel) {
    const std::optional<MixHalfHour> cut = curtailing(mix, japanNow);
    // A curtailing half hour carried over from yesterday gives no notice, so each notice belongs
    // to the day it reports.
    if (!cut || cut->day != japanNow.date())
        return std::nullopt;
    return CurtailmentNotice{cut->day, QStringLiteral("再エネ出力制御（") + areaLabel + u'）',
                             curtailedText(cut->mix) + u'（' + bandText(cut->index, cut->index) +
                                 QStringLiteral("）の出力を捨てています。") + CR +
                                 QStringLiteral("今は電気を使うのに良い時間です。")};
}

std::optional<QString> curtailmentAnnouncedAfter(const QString &announced, const QString &areaKey,
                                                 QDate day) {
    // An entry is the area key, a space and the ISO day. The suffix matches the entries of the
    // same day for any area.
    const QString entry = areaKey + u' ' + day.toString(Qt::ISODate);
    const QString suffix = u' ' + day.toString(Qt::ISODate);
    QStringList kept;
    for (const QString &said : announced.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = said.trimmed();
        // An exact match means the notice was already given, so the caller gets nothing back and
        // the settings stay as they are.
        if (trimmed == entry)
            return std::nullopt;
        // Other days' entries are dropped, and repeats of the same day are kept once: "a D-1;b D;b
        // D" with key c and day D gives "b D;c D".
        if (trimmed.endsWith(suffix) && !kept.contains(trimmed))
            kept << trimmed;
    }
    kept << entry;
    return kept.join(u';');
}

QString co2Cell(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    const std::optional<MixHalfHour> latest = latestMixHalfHour(mix, japanNow);
    const std::optional<double> co2 =
        latest && !isLate(*latest, japanNow) ? co2Intensity(latest->mix) : std::nullopt;
    return co2 ? QString::number(std::lround(*co2)) + u'g' : QString();
}

QString curtailmentCell(const std::optional<GenerationMix> &mix, const QDateTime &japanNow) {
    return curtailing(mix, japanNow) ? QStringLiteral("制御中") : QString();
}

std::optional<MixStatus> mixStatus(const std::optional<GenerationMix> &mix,
                                   const QDateTime &japanNow) {
    const std::optional<MixHalfHour> latest = latestMixHalfHour(mix, japanNow);
    // Unlike co2Cell, a late half hour is still reported, with late set.
    const std::optional<double> co2 = latest ? co2Intensity(latest->mix) : std::nullopt;
    if (!co2)
        return std::nullopt;
    MixStatus status;
    status.day = latest->day;
    status.halfHour = latest->index;
    status.co2GramsPerKwh = int(std::lround(*co2));
    status.sharePercent = mixShares(latest->mix);
    for (int s = 0; s < kMixSources; ++s)
        status.outputMw[std::size_t(s)] = int(std::lround(latest->mix.mw[std::size_t(s)]));
    status.solarCurtailedTenThousandKw = tenThousandKw(latest->mix.solarCurtailedMw);
    status.windCurtailedTenThousandKw = tenThousandKw(latest->mix.windCurtailedMw);
    status.solarCurtailedMw = int(std::lround(latest->mix.solarCurtailedMw));
    status.windCurtailedMw = int(std::lround(latest->mix.windCurtailedMw));
    status.late = isLate(*latest, japanNow);
    return status;
}

namespace {
QString filled(QString address, QDate day) {
    // Both placeholders are filled from the same Japan day, so a month file and a day file use the
    // same address form.
    address.replace(kMixDayPlaceholder, day.toString(QStringLiteral("yyyyMMdd")));
    address.replace(kMixMonthPlaceholder, day.toString(QStringLiteral("yyyyMM")));
    return address;
}
} // namespace

QString mixAddressFromJson(const QByteArray &json, const QString &areaKey) {
    // Text that is not JSON, or has no "areas" array, gives an empty array and so an empty
    // address.
    const QJsonArray areas =
        QJsonDocument::fromJson(json).object().value(QStringLiteral("areas")).toArray();
    for (const QJsonValue &entry : areas) {
        const QJsonObject area = entry.toObject();
        // The first entry with the key decides; a later entry with the same key is never looked
        // at.
        if (area.value(QStringLiteral("key")).toString() != areaKey)
            continue;
        const QString address = area.value(QStringLiteral("mix")).toString();
        // The placeholders are filled with a fixed day before the check, so strict parsing sees a
        // concrete address rather than the placeholders.
        const QUrl url(filled(address, QDate(2011, 3, 11)), QUrl::StrictMode);
        const bool web = url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
                         !url.host().isEmpty();
        return web ? address : QString();
    }
    return {};
}

QString loadMixAddress(const QString &prefFolder, const QString &areaKey) {
    // A replacement table counts only as a whole: one the area reader refuses is not read here.
    if (const std::optional<QByteArray> text = readPrefFolderFile(prefFolder, kAreaTableFileName))
        if (parseAreaTable(*text))
            return mixAddressFromJson(*text, areaKey);
    // The shipped resource is read once and kept; if it cannot be opened, every lookup gives an
    // empty address.
    static const QByteArray shipped = [] {
        QFile file(QStringLiteral(":/kapparo/areas.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return mixAddressFromJson(shipped, areaKey);
}

QUrl mixFileUrl(const QString &address, QDate japanDay, const Endpoints &endpoints) {
    // An empty address gives an empty QUrl, and no download is made for the area.
    if (address.isEmpty())
        return {};
    return withServerOf(QUrl(filled(address, japanDay)), endpoints.areaBase);
}

} // namespace kapparo
