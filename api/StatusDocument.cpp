/*
 * Builds the status document from a StatusInput: one JSON object and a list of Japanese text
 * lines, both held by the StatusDocument it returns. statusDocument fills a fixed set of keys and
 * hands the price, plan, solar, mix, outlook and reserve sections to helpers, which give JSON null
 * where the area has no such data or is the legacy area. Every time is written as ISO text at
 * UTC+9 through japanIsoText. The accessor methods read single values back out of the stored JSON
 * and fall back to NaN, -1, "none" or an empty string when a value is absent or null.
 */
#include "api/StatusDocument.h"

#include "core/Areas.h"
#include "demand/SupplyAlert.h"
#include "demand/UsageEvaluation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>

namespace kapparo {

namespace {

constexpr int kHalfHours = 48;

// An empty optional becomes JSON null, so lists of 48 keep their length with gaps for missing half
// hours.
QJsonValue orNull(const std::optional<double> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Figures as the window writes them: two decimals, no float noise ("88.49", not 88.4899978).
double hundredths(double value) {
    return std::round(value * 100.0) / 100.0;
}

// The final return covers a value outside the four cases and gives an empty key.
QString severityKey(Severity severity) {
    switch (severity) {
    case Severity::Stable:
        return QStringLiteral("stable");
    case Severity::SomewhatTight:
        return QStringLiteral("somewhat_tight");
    case Severity::Tight:
        return QStringLiteral("tight");
    case Severity::VeryTight:
        return QStringLiteral("very_tight");
    }
    return {};
}

// The official reserve levels: 注意報の水準 below 5 %, 警報の水準 below 3 %.
QString reserveLevelKey(double margin) {
    // Only the two tighter severities have their own key; Stable and SomewhatTight both read as
    // "stable".
    switch (reserveSeverity(margin)) {
    case Severity::Tight:
        return QStringLiteral("advisory");
    case Severity::VeryTight:
        return QStringLiteral("warning");
    default:
        return QStringLiteral("stable");
    }
}

// The stamp must be a four-digit year with slashes and an H:mm or H:mm:ss time; without seconds
// the third capture is empty and reads as 0. A month of 13 or a minute of 60 parses but fails the
// validity check and gives null.
QJsonValue updatedOf(const StatusInput &input) {
    static const QRegularExpression date(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})$"));
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch d = date.match(input.stampDate.trimmed());
    const QRegularExpressionMatch t = time.match(input.stampTime.trimmed());
    if (!d.hasMatch() || !t.hasMatch())
        return QJsonValue::Null;
    const QDate day(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt());
    const QTime clock(t.captured(1).toInt(), t.captured(2).toInt(), t.captured(3).toInt());
    if (!day.isValid() || !clock.isValid())
        return QJsonValue::Null;
    // The stamp is taken as Japan's clock, so the offset is written as +09:00.
    return QDateTime(day, clock, QTimeZone(9 * 3600)).toString(Qt::ISODate);
}

// Null until the day's usage peak is published; the level comes from the panel's line for the same
// day and is null where that line has no severity.
QJsonValue dayOutlook(const DayOutlook &day, const OutlookLine &line) {
    const PeakForecast &peak = day.usagePeak;
    if (!peak.published())
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("usage_peak_percent"), *peak.usagePercent},
        {QStringLiteral("band"), peak.band},
        {QStringLiteral("reserve_percent"),
         peak.reservePercent ? QJsonValue(*peak.reservePercent) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("level"),
         line.severity ? QJsonValue(severityKey(*line.severity)) : QJsonValue(QJsonValue::Null)},
    };
}

// The index is a half hour of `day`: index 47 starts at 23:30 and ends at 1440 minutes, which
// japanIsoText writes as the next day's 0:00.
QJsonValue reserveMinimum(const std::optional<ReserveMinimum> &minimum, QDate day) {
    if (!minimum)
        return QJsonValue::Null;
    return QJsonObject{
        {QStringLiteral("min_percent"), hundredths(minimum->margin)},
        {QStringLiteral("start"), japanIsoText(day, minimum->index * 30)},
        {QStringLiteral("end"), japanIsoText(day, (minimum->index + 1) * 30)},
        {QStringLiteral("level"), reserveLevelKey(minimum->margin)},
    };
}

QJsonValue halfHourList(const HalfHourPrices &prices) {
    QJsonArray list;
    for (const std::optional<double> &price : prices)
        list.append(orNull(price));
    return list;
}

// Null when the map has no list for the area, for example before tomorrow's prices are published.
QJsonValue halfHours(const AreaPrices &prices, const QString &name) {
    const auto found = prices.constFind(name);
    return found == prices.cend() ? QJsonValue(QJsonValue::Null) : halfHourList(*found);
}

// Once the area has a market, every key is present, as null where unknown, so readers always see
// the same shape.
QJsonValue priceOf(const StatusInput &input) {
    const QString name = priceAreaName(input.areaKey);
    if (name.isEmpty() || input.areaKey == kLegacyAreaKey)
        return QJsonValue::Null; // no market there (Okinawa), or the 2011 layout
    const std::optional<MarketPrices> &prices = input.prices;
    QJsonObject price{{QStringLiteral("now_yen_per_kwh"), QJsonValue::Null},
                      {QStringLiteral("today"), QJsonValue::Null},
                      {QStringLiteral("tomorrow"), QJsonValue::Null},
                      {QStringLiteral("cheapest_3h_tomorrow"), QJsonValue::Null}};
    // Prices stamped with a day other than today's are not shown at all.
    if (!prices || prices->today != input.japanNow.date())
        return price;
    price[QStringLiteral("today")] = halfHours(prices->todayPrices, name);
    if (const auto today = prices->todayPrices.constFind(name); today != prices->todayPrices.cend())
        price[QStringLiteral("now_yen_per_kwh")] =
            orNull((*today)[std::size_t(halfHourIndex(input.japanNow.time()))]);
    price[QStringLiteral("tomorrow")] = halfHours(prices->tomorrowPrices, name);
    if (const auto tomorrow = prices->tomorrowPrices.constFind(name);
        tomorrow != prices->tomorrowPrices.cend()) {
        // A 3-hour window is 6 half hours, hence first + 6 for the end.
        if (const std::optional<PriceWindow> window = cheapestThreeHours(*tomorrow)) {
            const QDate day = prices->today.addDays(1);
            price[QStringLiteral("cheapest_3h_tomorrow")] = QJsonObject{
                {QStringLiteral("start"), japanIsoText(day, window->first * 30)},
                {QStringLiteral("end"), japanIsoText(day, (window->first + 6) * 30)},
                {QStringLiteral("mean_yen_per_kwh"), hundredths(window->mean)},
            };
        }
    }
    return price;
}

// The user's price, shaped as the area's: a market-linked plan knows only what the market has
// published; a time-of-use or flat plan knows both days anywhere.
QJsonValue planOf(const StatusInput &input) {
    // Null without a plan or in the legacy area; with a plan, kind is always written and the price
    // keys start null.
    if (!input.plan.isSet() || input.areaKey == kLegacyAreaKey)
        return QJsonValue::Null;
    QJsonObject plan{{QStringLiteral("kind"), planKindText(input.plan.kind)},
                     {QStringLiteral("now_yen_per_kwh"), QJsonValue::Null},
                     {QStringLiteral("today"), QJsonValue::Null},
                     {QStringLiteral("tomorrow"), QJsonValue::Null},
                     {QStringLiteral("cheapest_3h_tomorrow"), QJsonValue::Null}};
    const std::optional<PaidPrices> paid =
        paidPrices(input.plan, input.prices, input.areaKey, input.japanNow.date());
    // When paidPrices gives nothing (a market-linked plan without the market's prices), only the
    // kind is filled.
    if (!paid)
        return plan;
    plan[QStringLiteral("today")] = halfHourList(paid->today);
    plan[QStringLiteral("now_yen_per_kwh")] =
        orNull(paid->today[std::size_t(halfHourIndex(input.japanNow.time()))]);
    if (paid->tomorrow) {
        plan[QStringLiteral("tomorrow")] = halfHourList(*paid->tomorrow);
        if (const std::optional<PriceWindow> window = cheapestThreeHours(*paid->tomorrow)) {
            const QDate day = input.japanNow.date().addDays(1);
            plan[QStringLiteral("cheapest_3h_tomorrow")] = QJsonObject{
                {QStringLiteral("start"), japanIsoText(day, window->first * 30)},
                {QStringLiteral("end"), japanIsoText(day, (window->first + 6) * 30)},
                {QStringLiteral("mean_yen_per_kwh"), hundredths(window->mean)},
            };
        }
    }
    return plan;
}

// The time is read as H:mm: "9:05" gives 545 minutes on solarDay. An unparsable time or an invalid
// day gives a null time but keeps the percent.
QJsonValue solarOf(const StatusInput &input) {
    if (!input.solar || input.areaKey == kLegacyAreaKey)
        return QJsonValue::Null;
    const QTime time = QTime::fromString(input.solar->time, QStringLiteral("H:mm"));
    return QJsonObject{
        {QStringLiteral("percent"), input.solar->percent},
        {QStringLiteral("time"),
         time.isValid() && input.solarDay.isValid()
             ? QJsonValue(japanIsoText(input.solarDay, time.hour() * 60 + time.minute()))
             : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("with_wind"), input.solar->withWind},
    };
}

// The keys of the sources in the mix's objects, in the sources' order.
const char *const kMixSourceKeys[kMixSources] = {
    "nuclear",    "coal",    "lng",   "oil",  "other_thermal", "hydro",
    "geothermal", "biomass", "solar", "wind", "other",
};

// Shares and outputs are keyed by kMixSourceKeys in the same index order as the MixStatus arrays;
// the period covers one half hour from mix.halfHour.
QJsonValue mixOf(const StatusInput &input) {
    if (!input.mix || input.areaKey == kLegacyAreaKey)
        return QJsonValue::Null;
    const MixStatus &mix = *input.mix;
    QJsonObject shares, output;
    for (int s = 0; s < kMixSources; ++s) {
        shares[QLatin1String(kMixSourceKeys[s])] = mix.sharePercent[std::size_t(s)];
        output[QLatin1String(kMixSourceKeys[s])] = mix.outputMw[std::size_t(s)];
    }
    return QJsonObject{
        {QStringLiteral("co2_g_per_kwh"), mix.co2GramsPerKwh},
        {QStringLiteral("start"), japanIsoText(mix.day, mix.halfHour * 30)},
        {QStringLiteral("end"), japanIsoText(mix.day, mix.halfHour * 30 + 30)},
        {QStringLiteral("late"), mix.late},
        {QStringLiteral("share_percent"), shares},
        {QStringLiteral("output_mw"), output},
        // The file's own MW, as output_mw.
        {QStringLiteral("curtailed_mw"),
         QJsonObject{{QStringLiteral("solar"), mix.solarCurtailedMw},
                     {QStringLiteral("wind"), mix.windCurtailedMw}}},
    };
}

} // namespace

// Minutes past a day roll into the following days: 1560 on one day is the next day's 2:00.
QString japanIsoText(QDate day, int minutesOfDay) {
    // 24:00 is the next day's 0:00.
    const QDate date = day.addDays(minutesOfDay / (24 * 60));
    const int minutes = minutesOfDay % (24 * 60);
    return QDateTime(date, QTime(minutes / 60, minutes % 60), QTimeZone(9 * 3600))
        .toString(Qt::ISODate);
}

// The legacy area gets an empty set of readings, so its alert comes only from what
// standingAlertLevel makes of those.
StatusDocument statusDocument(const StatusInput &input) {
    const bool legacy = input.areaKey == kLegacyAreaKey;
    const std::array<HorizonReading, 3> readings =
        legacy ? std::array<HorizonReading, 3>{}
               : horizonReadings(std::nullopt, QString(), input.outlook, input.reserve,
                                 areaShortName(input.areaKey), input.japanNow);
    // No severity gives "none", VeryTight gives "warning", and any other severity "advisory".
    const std::optional<Severity> alert = standingAlertLevel(readings);
    const QString alertText = standingAlertText(readings);

    // Demand and supply are held in 万kW, as the text line writes them, and multiplied by 10 for
    // MW; the usage time is written only where a usage percent is.
    QJsonObject json{
        {QStringLiteral("version"), StatusDocument::kVersion},
        {QStringLiteral("area"), input.areaKey},
        {QStringLiteral("area_name"), input.areaLabel},
        {QStringLiteral("updated"), updatedOf(input)},
        {QStringLiteral("stale"), input.stale},
        {QStringLiteral("usage_percent"), input.usagePercent
                                              ? QJsonValue(hundredths(*input.usagePercent))
                                              : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("usage_time"),
         input.usagePercent ? QJsonValue(input.usageTime) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("demand_mw"),
         input.demand ? QJsonValue(qint64(*input.demand) * 10) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("supply_mw"),
         input.supply ? QJsonValue(qint64(*input.supply) * 10) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("alert"),
         QJsonObject{{QStringLiteral("level"), !alert                          ? "none"
                                               : *alert == Severity::VeryTight ? "warning"
                                                                               : "advisory"},
                     {QStringLiteral("text"), alertText}}},
        {QStringLiteral("price"), priceOf(input)},
        {QStringLiteral("plan"), planOf(input)},
        {QStringLiteral("solar"), solarOf(input)},
        {QStringLiteral("mix"), mixOf(input)},
    };

    // The first line is the area label, then the file's stamp and a note when the file is stale.
    QStringList lines;
    lines << input.areaLabel +
                 (input.stampDate.isEmpty()
                      ? QString()
                      : QStringLiteral("　") + stampText(input.stampDate, input.stampTime) +
                            (input.stale ? QStringLiteral("（更新されていません）") : QString()));
    // Demand and supply are appended only when both are known.
    if (input.usagePercent) {
        QString usage = QStringLiteral("使用率 ") + QString::number(*input.usagePercent, 'f', 2) +
                        u'%' +
                        (input.usageTime.isEmpty() ? QString() : u'（' + input.usageTime + u'）');
        if (input.demand && input.supply)
            usage += QStringLiteral("　需要 %1万kW／供給力 %2万kW")
                         .arg(*input.demand)
                         .arg(*input.supply);
        lines << usage;
    } else {
        // Tells a failed download apart from a file that has no figure yet.
        lines << (input.demandFailed ? QStringLiteral("使用率：取得できません")
                                     : QStringLiteral("使用率：まだ発表されていません"));
    }

    // The legacy area keeps the keys but as null, so readers see the same shape of document.
    if (legacy) {
        json[QStringLiteral("outlook")] = QJsonValue::Null;
        json[QStringLiteral("reserve")] = QJsonValue::Null;
    } else {
        const OutlookPanel panel =
            outlookPanel(input.areaLabel, QString(), input.outlook, input.reserve, input.japanNow);
        json[QStringLiteral("outlook")] = QJsonObject{
            {QStringLiteral("today"), dayOutlook(input.outlook.today, panel.lines[0])},
            {QStringLiteral("tomorrow"), dayOutlook(input.outlook.tomorrow, panel.lines[1])}};
        const QDate today = input.japanNow.date();
        // Today's lowest margin is looked up with the current half hour's index; tomorrow's is
        // looked up over the whole day.
        json[QStringLiteral("reserve")] =
            input.reserve
                ? QJsonValue(QJsonObject{
                      {QStringLiteral("today"),
                       reserveMinimum(
                           lowestMargin(input.reserve->today, halfHourIndex(input.japanNow.time())),
                           today)},
                      {QStringLiteral("tomorrow"),
                       reserveMinimum(lowestMargin(input.reserve->tomorrow), today.addDays(1))}})
                : QJsonValue(QJsonValue::Null);
        for (const OutlookLine &line : panel.lines)
            lines << line.text;
        lines << priceLine(input.prices, input.areaKey, input.areaLabel, input.japanNow);
        lines << planLine(input.plan, input.prices, input.areaKey, input.areaLabel, input.japanNow);
        lines << cheapestHoursLine(pricesOfDay(input.prices, input.japanNow.date()), input.areaKey);
        lines << solarShareLine(input.solar);
        lines << input.mixLine;
        lines << input.curtailmentLine;
    }
    lines << alertText;
    // Helpers that have nothing to say return empty lines; dropping them keeps the text free of
    // blank lines.
    lines.removeAll(QString());
    return StatusDocument(json, lines);
}

QByteArray StatusDocument::toJson() const {
    // Compact output with one trailing newline makes each document exactly one line, as the socket
    // readers expect.
    return QJsonDocument(m_json).toJson(QJsonDocument::Compact) + '\n';
}

QString StatusDocument::toText() const {
    QString text;
    for (const QString &line : m_lines)
        text += line + u'\n';
    return text;
}

QString StatusDocument::area() const {
    return m_json.value(QStringLiteral("area")).toString();
}

double StatusDocument::usagePercent() const {
    const QJsonValue value = m_json.value(QStringLiteral("usage_percent"));
    // NaN stands for no figure, because the key holds null when usage is unknown.
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

QString StatusDocument::updated() const {
    return m_json.value(QStringLiteral("updated")).toString();
}

QString StatusDocument::alertLevel() const {
    // A document without an alert object reads as "none".
    return m_json.value(QStringLiteral("alert"))
        .toObject()
        .value(QStringLiteral("level"))
        .toString(QStringLiteral("none"));
}

QString StatusDocument::alertText() const {
    return m_json.value(QStringLiteral("alert"))
        .toObject()
        .value(QStringLiteral("text"))
        .toString();
}

double StatusDocument::priceNow() const {
    const QJsonValue value =
        m_json.value(QStringLiteral("price")).toObject().value(QStringLiteral("now_yen_per_kwh"));
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

double StatusDocument::planPriceNow() const {
    const QJsonValue value =
        m_json.value(QStringLiteral("plan")).toObject().value(QStringLiteral("now_yen_per_kwh"));
    return value.isDouble() ? value.toDouble() : std::numeric_limits<double>::quiet_NaN();
}

int StatusDocument::co2Intensity() const {
    const QJsonValue value =
        m_json.value(QStringLiteral("mix")).toObject().value(QStringLiteral("co2_g_per_kwh"));
    // Rounded to the nearest gram; -1 means the document has no mix.
    return value.isDouble() ? int(std::lround(value.toDouble())) : -1;
}

} // namespace kapparo
