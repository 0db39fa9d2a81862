/*
 * Produces half-hourly supply-mix CSV files per area. kPlants holds each area's capacities. rowOf
 * turns an area, date and half hour into MW per source, with deterministic noise so repeated
 * requests match. It dispatches thermal plant to meet demand and balances the remainder through
 * pumping or the interconnector. styleOf picks how the area's operator formats its file, and
 * headerOf, dateText, timeText, figuresOf and joined write the header and rows in that style.
 * sampleMixFile covers the month of the requested day (only the day for the dayFile layout) up to
 * japanNow, leaving half hours that have not ended empty.
 */
#include "tests/support/SampleMix.h"

#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <utility>

namespace kapparo::test {

namespace {

// An area's plant in MW, near what its operator's files show.
struct Plant {
    const char *key;
    double demand; // the day's peak demand
    double nuclear;
    // Thermal always runs at least at Min; coal, then LNG, then oil are raised toward Max in that
    // order.
    double coalMin, coalMax;
    double lngMin, lngMax;
    double oilMin, oilMax;
    double otherThermal;
    double hydro;
    double geothermal; // negative: the area has none and leaves the cells empty
    double biomass;
    double solar; // clear-sky midday output
    double wind;  // mean output
    double other;
    double pumping;      // pumped storage's pumps at most
    // When false, a surplus or shortfall is absorbed by coal or oil instead of the interconnector
    // column.
    bool interconnected; // Okinawa has no line to the other areas
};

// clang-format off
constexpr Plant kPlants[] = {
    //  key          demand nuclear coal        LNG          oil        othTh hydro geo   bio  solar  wind other pump  linked
    {"hokkaido",    3300,     0,  600, 1500,   100,   900,  100, 500,  200,  500,    1, 320,  1700, 400,   0,  200, true},
    {"tohoku",      8800,     0, 3000, 4400,  1200,  3600,    0, 300,  280, 1900,  160, 590,  4500, 600,  30,  300, true},
    {"tokyo",      31000,     0, 5500, 7000,  9000, 22000,  300, 1500, 1700, 750,    0, 450, 12000, 120, 200, 2000, true},
    {"chubu",      13500,     0, 3000, 4500,  2500,  9000,    0, 300,  400, 1200,    0, 200,  6000, 150,  50, 1000, true},
    {"hokuriku",    2800,     0, 1000, 2200,     0,   400,    0, 200,   50,  900,    0,  50,   700,  60,   0,    0, true},
    {"kansai",     14000,  5750, 1700, 2300,  2500,  6000,    0, 300,  400, 1100,    0, 360,  4500,  60, 100, 2000, true},
    {"chugoku",     6200,     0, 2000, 3500,   500,  2000,    0, 200,  200,  400,    0, 150,  3500, 200,  20,  800, true},
    {"shikoku",     2900,   890,  700, 1400,   100,   600,    0, 100,   50,  300,   -1,  80,  2000, 150,   0,  400, true},
    {"kyushu",      9000,  4000, 1000, 3900,   300,  2500,   50, 200,  290,  300,  164, 500,  8000, 120, 204, 2300, true},
    {"okinawa",     1000,     0,  300,  600,   150,   400,  100, 400,    0,    0,    0,  15,   250,   5,   0,    0, false},
};
// clang-format on

// A number in [-1, 1) that depends only on its inputs, so a half hour reads the same on every
// request.
double noise(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // Mixes the three inputs with multiplies, shifts and xors; the same inputs always give the
    // same value.
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full ^ c;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits over 2^52 fall in [0, 2), shifted to [-1, 1).
    return double(x >> 11) / double(1ull << 52) - 1.0;
}

// One half hour's columns, MW.
struct Row {
    // battery is never set and stays 0 from the value initialisation.
    double demand, nuclear, lng, coal, oil, otherThermal, hydro, geothermal, biomass, solar,
        solarCurtailed, wind, pumped, battery, interconnector, other;
};

Row rowOf(const Plant &plant, int areaIndex, QDate day, int index) {
    constexpr double pi = std::numbers::pi;
    const double hour = index * 0.5 + 0.25; // the middle of the half hour
    // The Julian day seeds the noise per date.
    const std::uint64_t julian = std::uint64_t(day.toJulianDay());
    // Varies per area, date and half hour, within ±1.
    const double jitter = noise(std::uint64_t(areaIndex), julian, std::uint64_t(index));
    Row row{};

    // Demand: a night trough near 4:00, an afternoon peak, an evening rise; less at weekends.
    const double weekend = day.dayOfWeek() >= 6 ? 0.92 : 1.0;
    // Qt numbers Saturday 6 and Sunday 7. The evening bump reaches 5 % at 18:30.
    const double evening = 0.05 * std::exp(-std::pow((hour - 18.5) / 1.5, 2));
    // shape runs from 0.78 at 4:00 to 0.95 at 16:00; jitter moves demand by at most 0.5 %.
    const double shape = 0.78 + 0.17 * (0.5 - 0.5 * std::cos((hour - 4.0) / 24.0 * 2 * pi));
    row.demand = plant.demand * weekend * (shape + evening) * (1 + 0.005 * jitter);

    // A sunny day: a bell from 6:00 to 18:00, a little less on some days.
    const double sunshine = 0.92 + 0.08 * (noise(std::uint64_t(areaIndex), julian, 99) + 1) / 2;
    const double bell = hour > 6 && hour < 18 ? std::sin((hour - 6.0) / 12.0 * pi) : 0.0;
    // sunshine uses seed 99 instead of the half-hour index, so one factor of 0.92–1.0 holds for
    // the whole day.
    row.solar = plant.solar * sunshine * bell;
    // Only kyushu curtails, between 10:00 and 14:00, up to 1200 MW near 12:00; e.g. 8000 × 0.96
    // near the top of the bell gives 7680, of which 6480 is written as solar.
    if (std::string_view(plant.key) == "kyushu" && hour > 10 && hour < 14)
        row.solarCurtailed = std::round(500 + 700 * std::sin((hour - 10.0) / 4.0 * pi));
    row.solar -= row.solarCurtailed;

    // Only areas with nuclear plant get a ±8 MW wobble.
    row.nuclear = plant.nuclear > 0 ? plant.nuclear + 8 * jitter : 0;
    // julian % 7 shifts the wind's phase per date, in radians.
    row.wind =
        plant.wind * (0.7 + 0.3 * std::sin(hour / 24.0 * 2 * pi + julian % 7)) * (1 + 0.1 * jitter);
    // 85 % outside 7:00–21:00.
    row.hydro = plant.hydro * (hour > 7 && hour < 21 ? 1.0 : 0.85);
    row.geothermal = plant.geothermal;
    row.biomass = plant.biomass;
    row.otherThermal = plant.otherThermal;
    row.other = plant.other;
    // Pumped storage generates in the evening peak.
    if (hour > 17 && hour < 21)
        row.pumped = 0.3 * plant.pumping;

    // Thermal plants fill what is left, coal first; a shortfall comes in over the lines, a
    // surplus is pumped up and then sent out.
    const double fixed = row.nuclear + row.solar + row.wind + row.hydro +
                         std::max(row.geothermal, 0.0) + row.biomass + row.otherThermal +
                         row.other + row.pumped;
    // rest is the demand left after fixed output; the next step also takes off the thermal
    // minimums.
    double rest = row.demand - fixed;
    row.coal = plant.coalMin;
    row.lng = plant.lngMin;
    row.oil = plant.oilMin;
    rest -= plant.coalMin + plant.lngMin + plant.oilMin;
    // Shortfall: coal, LNG, then oil each rise toward their max. The pair holds a pointer, so
    // writing through value reaches row.
    if (rest >= 0) {
        for (auto [value, top] :
             {std::pair{&row.coal, plant.coalMax}, std::pair{&row.lng, plant.lngMax},
              std::pair{&row.oil, plant.oilMax}}) {
            const double more = std::min(rest, top - *value);
            *value += more;
            rest -= more;
        }
        // Any remainder is imported; an isolated area burns more oil, past oilMax.
        if (plant.interconnected)
            row.interconnector = rest;
        else
            row.oil += rest;
    } else {
        // Surplus: pumping absorbs up to plant.pumping, which makes pumped negative net of any
        // evening generation. The rest is exported as a negative interconnector figure or, in an
        // isolated area, taken off coal down to 0.
        const double pump = std::min(-rest, plant.pumping);
        row.pumped -= pump;
        rest += pump;
        if (plant.interconnected)
            row.interconnector = rest;
        else
            row.coal = std::max(row.coal + rest, 0.0);
    }
    return row;
}

// How an operator writes its file.
struct Style {
    bool quoted = false;      // every cell in double quotes
    bool compactDate = false; // YYYYMMDD rather than Y/M/D
    bool endTimes = false;    // a half hour labelled by its end, 0:30 … 24:00
    bool zeroPadded = false;  // 2025/10/01,00:00
    bool seconds = false;     // 0:00:00
    // 0 writes whole MW through lround; a larger value writes that many decimals.
    int decimals = 0;
    // UTF-8 output instead of Shift_JIS.
    bool utf8 = false;
    // Full-width brackets around the thermal kinds in the header.
    bool fullWidthBrackets = false;
    // Full-width ＬＮＧ in the header.
    bool fullWidthLng = false;
    bool dayFile = false; // Tohoku's layout: 22 columns, one day
};

// Keys not listed here (hokuriku, chugoku, shikoku) keep the default style.
Style styleOf(const QString &key) {
    Style style;
    if (key == u"kyushu") {
        style.quoted = style.compactDate = style.endTimes = true;
        style.fullWidthBrackets = style.fullWidthLng = true;
    } else if (key == u"kansai") {
        style.fullWidthBrackets = true;
    } else if (key == u"hokkaido" || key == u"chubu") {
        style.zeroPadded = true;
    } else if (key == u"okinawa") {
        style.seconds = true;
        style.decimals = 1;
    } else if (key == u"tokyo") {
        style.utf8 = true;
    } else if (key == u"tohoku") {
        style.dayFile = true;
    }
    return style;
}

// 20 columns, or 22 with dayFile; the thermal order LNG, coal, oil matches figuresOf.
QStringList headerOf(const Style &style) {
    const QString open = style.fullWidthBrackets ? QStringLiteral("（") : QStringLiteral("(");
    const QString close = style.fullWidthBrackets ? QStringLiteral("）") : QStringLiteral(")");
    const auto thermal = [&](const QString &kind) {
        return QStringLiteral("火力") + open + kind + close;
    };
    QStringList names{
        QStringLiteral("DATE"),
        QStringLiteral("TIME"),
        QStringLiteral("エリア需要"),
        QStringLiteral("原子力"),
        thermal(style.fullWidthLng ? QStringLiteral("ＬＮＧ") : QStringLiteral("LNG")),
        thermal(QStringLiteral("石炭")),
        thermal(QStringLiteral("石油")),
        thermal(QStringLiteral("その他"))};
    if (style.dayFile)
        names << QStringLiteral("火力出力制御量");
    names << QStringLiteral("水力") << QStringLiteral("地熱") << QStringLiteral("バイオマス");
    if (style.dayFile)
        names << QStringLiteral("バイオマス出力制御量");
    names << QStringLiteral("太陽光発電実績") << QStringLiteral("太陽光出力制御量")
          << QStringLiteral("風力発電実績") << QStringLiteral("風力出力制御量")
          << QStringLiteral("揚水") << QStringLiteral("蓄電池") << QStringLiteral("連系線")
          << QStringLiteral("その他") << QStringLiteral("合計");
    return names;
}

// e.g. 20251001, 2025/10/01 or 2025/10/1.
QString dateText(QDate day, const Style &style) {
    if (style.compactDate)
        return day.toString(QStringLiteral("yyyyMMdd"));
    return day.toString(style.zeroPadded ? QStringLiteral("yyyy/MM/dd")
                                         : QStringLiteral("yyyy/M/d"));
}

QString timeText(int index, const Style &style) {
    // With endTimes, index 47 gives 1440 minutes and "24:00"; otherwise labels run from 0:00 to
    // 23:30.
    const int minutes = (index + (style.endTimes ? 1 : 0)) * 30;
    QString text = QStringLiteral("%1:%2")
                       .arg(minutes / 60, style.zeroPadded ? 2 : 1, 10, QChar(u'0'))
                       .arg(minutes % 60, 2, 10, QChar(u'0'));
    if (style.seconds)
        text += QStringLiteral(":00");
    return text;
}

// The row's cells after DATE and TIME, in the header's order.
QStringList figuresOf(const Row &row, const Style &style, bool hasGeothermal) {
    const auto mw = [&](double value) {
        return style.decimals > 0 ? QString::number(value, 'f', style.decimals)
                                  : QString::number(std::lround(value));
    };
    // The total is what the columns add up to as written.
    const auto rounded = [&](double value) {
        // Rounds to the tenth when decimals > 0, matching okinawa, the only style with decimals
        // (1).
        return style.decimals > 0 ? std::round(value * 10) / 10 : double(std::lround(value));
    };
    QStringList cells{mw(row.demand), mw(row.nuclear), mw(row.lng),
                      mw(row.coal),   mw(row.oil),     mw(row.otherThermal)};
    // The dayFile layout's thermal curtailment column, always 0.
    if (style.dayFile)
        cells << QStringLiteral("0");
    // The geothermal cell is empty when the area has none.
    cells << mw(row.hydro) << (hasGeothermal ? mw(row.geothermal) : QString()) << mw(row.biomass);
    if (style.dayFile)
        cells << QStringLiteral("0");
    // Wind curtailment is always "0".
    cells << mw(row.solar) << mw(row.solarCurtailed) << mw(row.wind) << QStringLiteral("0")
          << mw(row.pumped) << mw(row.battery) << mw(row.interconnector) << mw(row.other);
    double total = 0;
    // Demand and solarCurtailed are left out of the total, and a negative geothermal counts as 0.
    for (double value : {row.nuclear, row.lng, row.coal, row.oil, row.otherThermal, row.hydro,
                         std::max(row.geothermal, 0.0), row.biomass, row.solar, row.wind,
                         row.pumped, row.battery, row.interconnector, row.other})
        total += rounded(value);
    cells << mw(total);
    return cells;
}

QString joined(const QStringList &cells, const Style &style) {
    if (!style.quoted)
        return cells.join(u',');
    // Quotes each cell and the separators between them.
    return u'"' + cells.join(QStringLiteral("\",\"")) + u'"';
}

} // namespace

QByteArray sampleMixFile(const QString &areaKey, QDate day, const QDateTime &japanNow) {
    const auto plant = std::find_if(std::begin(kPlants), std::end(kPlants), [&](const Plant &p) {
        return areaKey == QLatin1String(p.key);
    });
    // An unknown key gives an empty byte array.
    if (plant == std::end(kPlants))
        return {};
    // The table position seeds the noise, so each area has its own jitter.
    const int areaIndex = int(plant - std::begin(kPlants));
    const Style style = styleOf(areaKey);
    const QStringList header = headerOf(style);

    QStringList lines;
    QStringList unit{QStringLiteral("単位[MW平均]"), QString(), QString(),
                     QStringLiteral("供給力")};
    // Only kansai matches, since kyushu is quoted. Its unit row is padded with empty cells to the
    // header's width.
    if (style.fullWidthBrackets && !style.quoted) // Kansai pads the note to the header's width
        unit = QStringList{QStringLiteral("単位[MW平均]")} + QStringList(header.size() - 1);
    lines << joined(unit, style) << joined(header, style);

    const QDate today = japanNow.date();
    // A half hour is published once it has ended.
    const int published = japanNow.time().msecsSinceStartOfDay() / (30 * 60 * 1000);
    // The whole month, or only the day for the dayFile layout.
    const QDate first = style.dayFile ? day : QDate(day.year(), day.month(), 1);
    const QDate last = style.dayFile ? day : QDate(day.year(), day.month(), day.daysInMonth());
    const QStringList empty(header.size() - 2);
    // Stops at japanNow's date, so a month wholly in the future yields only the two header lines.
    for (QDate date = first; date <= last && date <= today; date = date.addDays(1)) {
        for (int index = 0; index < 48; ++index) {
            // Past dates are full; today is filled only up to published, and later rows keep the
            // column count with empty cells.
            const QStringList cells = date < today || index < published
                                          ? figuresOf(rowOf(*plant, areaIndex, date, index), style,
                                                      plant->geothermal >= 0)
                                          : empty;
            lines << joined(QStringList{dateText(date, style), timeText(index, style)} + cells,
                            style);
        }
    }
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Tokyo's file is UTF-8, every other area's Shift_JIS.
    return style.utf8 ? text.toUtf8() : QByteArray(QStringEncoder("Shift_JIS").encode(text));
}

} // namespace kapparo::test
