/*
 * Models the household's plan, which is market-linked, time-of-use or flat, and turns it into
 * prices per half hour. It also gives error messages, settings tags, the panel's line and its
 * tooltip. readPlan gets tag values through a lookup function and checks the result with
 * planError. planSettings writes the same tags back, with bandsText and readBands as the text form
 * of the bands. Every price for a half hour goes through paidDay into paidPrice. Half hours are
 * indexed 0 to 47 throughout, and 48 (24:00) appears only as a band end while parsing.
 */
#include "market/PricePlan.h"

#include "core/HalfHour.h"
#include "core/OwnSettings.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <cmath>

namespace kapparo {

namespace {

// Half hours in a day; 48 is also the index of 24:00 as a band end.
constexpr int kHalfHours = 48;

// The figures in 0.01 円, as the plans bill them.
qint64 sen(double yen) {
    // Rounded to the nearest sen so a figure such as 4.18, slightly off in binary, gives 418.
    return std::llround(yen * 100);
}

QString clockOf(int index) {
    // The modulo lets an end of 48 print as the clock of index 0.
    return halfHourClock(index % kHalfHours);
}

// "6:00〜1:00": a band's end is kept as an index of the day (0 for 24:00).
QString tariffBandText(const TariffBand &band) {
    // U+301C is the wave dash that joins the two clocks.
    return clockOf(band.first) + QChar(0x301C) + clockOf(band.end);
}

// "6.9" rather than "6.90": a figure as the user typed it.
QString figure(double value) {
    // Ten significant digits drop trailing zeros: 28.85 stays "28.85", 10.0 becomes "10".
    return QString::number(value, 'g', 10);
}

std::optional<int> halfHourOfClock(const QString &text, bool isEnd) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(00|30)$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // "13:30" gives 27 and "24:00" gives 48.
    const int index = match.captured(1).toInt() * 2 + (match.captured(2) == u"30" ? 1 : 0);
    // 48 is allowed only as an end; "25:00" gives 50 and is refused.
    if (index > kHalfHours || (index == kHalfHours && !isEnd))
        return std::nullopt;
    return index;
}

std::optional<double> number(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

bool pricedSensibly(double yen) {
    return yen >= -100 && yen <= 1000;
}

QString priceRangeError(const QString &field) {
    return field + QStringLiteral("は−100〜1,000円/kWhで入力して下さい。");
}

// The same tags serve readPlan and planSettings, so a saved plan reads back under the same names.
const QString kPlanTag = QStringLiteral("plan");
const QString kLossTag = QStringLiteral("planloss");
const QString kAdderTag = QStringLiteral("planadder");
const QString kTaxTag = QStringLiteral("plantax");
const QString kOtherTag = QStringLiteral("planother");
const QString kSurchargeTag = QStringLiteral("plansurcharge");
const QString kBandsTag = QStringLiteral("planbands");
const QString kFlatTag = QStringLiteral("planflat");

} // namespace

bool TariffBand::covers(int index) const {
    // Band 2..12 (1:00–6:00) covers indexes 2 to 11.
    if (first < end)
        return index >= first && index < end;
    // Band 44..2 covers 44 to 47 and 0 to 1; first == end covers all 48.
    return index >= first || index < end; // past midnight, or the whole day where end == first
}

std::optional<double> paidPrice(const PricePlan &plan, std::optional<double> areaPrice, int index) {
    switch (plan.kind) {
    case PricePlan::Kind::None:
        return std::nullopt;
    case PricePlan::Kind::Flat:
        return plan.flatYen;
    case PricePlan::Kind::TimeOfUse:
        // The first band in list order that covers the index wins; a plan that passes planError
        // has exactly one.
        for (const TariffBand &band : plan.bands)
            if (band.covers(index))
                return band.yen;
        // A half hour in a gap has no price.
        return std::nullopt;
    case PricePlan::Kind::Market:
        break;
    }
    if (!areaPrice)
        return std::nullopt;
    // Example: area 10 円, loss 5%, adder 1 円, tax 10%: (10 ÷ 0.95 + 1) × 1.1 = 12.679, floored to
    // 1267 sen; with a 4.18 円 surcharge the total is 1685 sen, or 16.85 円.
    const double taxed =
        (*areaPrice / (1 - plan.lossPercent / 100) + plan.adderYen) * (1 + plan.taxPercent / 100);
    // Rounded down to 0.01 円; the tiny allowance keeps a figure that is whole in decimal (and a
    // hair under in binary) from losing a sen.
    const qint64 power = qint64(std::floor(taxed * 100 + 1e-6));
    // otherYen and surchargeYen are added after the floor, each rounded to the nearest sen.
    return double(power + sen(plan.otherYen) + sen(plan.surchargeYen)) / 100;
}

HalfHourPrices paidDay(const PricePlan &plan, const HalfHourPrices &areaDay) {
    HalfHourPrices paid;
    for (int i = 0; i < kHalfHours; ++i)
        paid[std::size_t(i)] = paidPrice(plan, areaDay[std::size_t(i)], i);
    return paid;
}

std::optional<PaidPrices> paidPrices(const PricePlan &plan,
                                     const std::optional<MarketPrices> &prices,
                                     const QString &areaKey, QDate japanToday) {
    if (!plan.isSet())
        return std::nullopt;
    // A plan that is not market-linked ignores area prices, so it is priced from an empty day and
    // the same day serves today and tomorrow.
    if (plan.kind != PricePlan::Kind::Market) {
        const HalfHourPrices day = paidDay(plan, HalfHourPrices{});
        return PaidPrices{day, day};
    }
    const QString area = priceAreaName(areaKey);
    const std::optional<MarketPrices> current = pricesOfDay(prices, japanToday);
    // Nothing when the area has no market, no prices are known for the day, or today lacks this
    // area.
    if (area.isEmpty() || !current || !current->todayPrices.contains(area))
        return std::nullopt;
    PaidPrices paid{paidDay(plan, current->todayPrices.value(area)), std::nullopt};
    // Tomorrow is filled only when tomorrow's prices include this area.
    if (const auto tomorrow = current->tomorrowPrices.constFind(area);
        tomorrow != current->tomorrowPrices.cend())
        paid.tomorrow = paidDay(plan, *tomorrow);
    return paid;
}

QString bandsText(const QList<TariffBand> &bands) {
    QStringList parts;
    for (const TariffBand &band : bands)
        parts << clockOf(band.first) + u'-' + clockOf(band.end) + u'=' + figure(band.yen);
    return parts.join(u';');
}

std::optional<QList<TariffBand>> readBands(const QString &text) {
    // The pattern only splits a part; halfHourOfClock and number do the strict checks.
    static const QRegularExpression form(QStringLiteral("^\\s*([0-9:]+)-([0-9:]+)=([^;]+)$"));
    QList<TariffBand> bands;
    // Empty parts are skipped, so a trailing ';' or ";;" is accepted.
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = form.match(part.trimmed());
        // One malformed part makes the whole text read as nothing.
        if (!match.hasMatch())
            return std::nullopt;
        const std::optional<int> first = halfHourOfClock(match.captured(1), false);
        const std::optional<int> end = halfHourOfClock(match.captured(2), true);
        const std::optional<double> yen = number(match.captured(3));
        if (!first || !end || !yen)
            return std::nullopt;
        // The end is taken modulo 48: "22:00-24:00" becomes {44, 0}, which covers reads as running
        // to midnight.
        bands.append({*first, *end % kHalfHours, *yen});
    }
    // A text with no bands, such as "" or ";", reads as nothing.
    if (bands.isEmpty())
        return std::nullopt;
    return bands;
}

QString planError(const PricePlan &plan) {
    switch (plan.kind) {
    case PricePlan::Kind::None:
        return {};
    case PricePlan::Kind::Market:
        // The negated test also fails a NaN figure.
        if (!(plan.lossPercent >= 0 && plan.lossPercent <= 30))
            return QStringLiteral("損失率は0〜30%で入力して下さい。");
        if (!(plan.taxPercent >= 0 && plan.taxPercent <= 25))
            return QStringLiteral("消費税率は0〜25%で入力して下さい。");
        if (!pricedSensibly(plan.adderYen))
            return priceRangeError(QStringLiteral("加算額"));
        if (!pricedSensibly(plan.otherYen))
            return priceRangeError(QStringLiteral("その他の従量料金"));
        if (!pricedSensibly(plan.surchargeYen))
            return priceRangeError(QStringLiteral("再エネ賦課金"));
        return {};
    case PricePlan::Kind::Flat:
        return pricedSensibly(plan.flatYen) ? QString()
                                            : priceRangeError(QStringLiteral("定額の単価"));
    case PricePlan::Kind::TimeOfUse:
        break;
    }
    if (plan.bands.isEmpty())
        return QStringLiteral("時間帯を入力して下さい。");
    if (plan.bands.size() > kMaxTariffBands)
        return QStringLiteral("時間帯は6つまでです。");
    // For each half hour, how many bands cover it.
    std::array<int, kHalfHours> covered{};
    for (const TariffBand &band : plan.bands) {
        if (!pricedSensibly(band.yen))
            return priceRangeError(QStringLiteral("時間帯の単価"));
        for (int i = 0; i < kHalfHours; ++i)
            covered[std::size_t(i)] += band.covers(i) ? 1 : 0;
    }
    // Overlaps are reported before gaps, at the earliest half hour: 0:00-6:00 with 5:00-1:00
    // reports 5:00.
    for (int i = 0; i < kHalfHours; ++i) {
        if (covered[std::size_t(i)] > 1)
            return QStringLiteral("時間帯が重なっています（") + clockOf(i) + QStringLiteral("）。");
    }
    for (int i = 0; i < kHalfHours; ++i) {
        if (covered[std::size_t(i)] == 0)
            return QStringLiteral("時間帯に抜けがあります（") + clockOf(i) + QChar(0x301C) +
                   QStringLiteral("）。");
    }
    return {};
}

PlanReading readPlan(const std::function<QString(const QString &)> &setting) {
    PlanReading reading;
    const QString kind = setting(kPlanTag).trimmed();
    // An empty <plan> is no plan and no error.
    if (kind.isEmpty())
        return reading;
    PricePlan plan;
    QString bad;
    // A figure that is missing keeps its default; one that is there must read.
    const auto read = [&](const QString &tag, double &into) {
        const QString text = setting(tag);
        if (text.trimmed().isEmpty())
            return;
        if (const std::optional<double> value = number(text))
            into = *value;
        else if (bad.isEmpty())
            bad = tag;
    };
    if (kind == u"market") {
        plan.kind = PricePlan::Kind::Market;
        read(kLossTag, plan.lossPercent);
        read(kAdderTag, plan.adderYen);
        read(kTaxTag, plan.taxPercent);
        read(kOtherTag, plan.otherYen);
        read(kSurchargeTag, plan.surchargeYen);
    } else if (kind == u"tou") {
        plan.kind = PricePlan::Kind::TimeOfUse;
        if (const std::optional<QList<TariffBand>> bands = readBands(setting(kBandsTag)))
            plan.bands = *bands;
        else
            bad = kBandsTag;
    } else if (kind == u"flat") {
        plan.kind = PricePlan::Kind::Flat;
        // A flat plan needs its price, while the market-linked figures fall back to their
        // defaults.
        if (setting(kFlatTag).trimmed().isEmpty())
            bad = kFlatTag;
        read(kFlatTag, plan.flatYen);
    } else {
        // Any other kind text is refused.
        bad = kPlanTag;
    }
    // A read failure is reported instead of planError; with any error, reading.plan stays the
    // default, a plan of kind None.
    const QString error =
        bad.isEmpty() ? planError(plan) : QStringLiteral("<%1> の値を読めません。").arg(bad);
    if (!error.isEmpty())
        reading.error = QStringLiteral("料金プランを設定しないものとして扱います：") + error;
    else
        reading.plan = plan;
    return reading;
}

PlanReading readPlan(const QString &prefFolder) {
    // The file read once for all the plan's tags.
    const QString text = readOwnSettingsText(prefFolder);
    // The lambda holds text by reference, which lasts because readPlan returns before text goes
    // out of scope.
    return readPlan([&text](const QString &tag) { return ownSettingFromText(text, tag); });
}

QString planKindText(PricePlan::Kind kind) {
    switch (kind) {
    case PricePlan::Kind::Market:
        return QStringLiteral("market");
    case PricePlan::Kind::TimeOfUse:
        return QStringLiteral("tou");
    case PricePlan::Kind::Flat:
        return QStringLiteral("flat");
    case PricePlan::Kind::None:
        break;
    }
    // None gives "", which readPlan takes as no plan.
    return {};
}

QList<std::pair<QString, QString>> planSettings(const PricePlan &plan) {
    // Every tag is listed, and those the kind does not use get "", which readPlan treats as
    // missing.
    QList<std::pair<QString, QString>> settings{{kPlanTag, planKindText(plan.kind)}};
    const bool market = plan.kind == PricePlan::Kind::Market;
    settings.append({kLossTag, market ? figure(plan.lossPercent) : QString()});
    settings.append({kAdderTag, market ? figure(plan.adderYen) : QString()});
    settings.append({kTaxTag, market ? figure(plan.taxPercent) : QString()});
    settings.append({kOtherTag, market ? figure(plan.otherYen) : QString()});
    settings.append({kSurchargeTag, market ? figure(plan.surchargeYen) : QString()});
    settings.append(
        {kBandsTag, plan.kind == PricePlan::Kind::TimeOfUse ? bandsText(plan.bands) : QString()});
    settings.append(
        {kFlatTag, plan.kind == PricePlan::Kind::Flat ? figure(plan.flatYen) : QString()});
    return settings;
}

QString planLine(const PricePlan &plan, const std::optional<MarketPrices> &prices,
                 const QString &areaKey, const QString &areaLabel, const QDateTime &japanNow) {
    const QString heading = QStringLiteral("あなたの単価：");
    const int index = halfHourIndex(japanNow.time());
    switch (plan.kind) {
    case PricePlan::Kind::None:
        return {};
    case PricePlan::Kind::Flat:
        return heading + priceText(plan.flatYen) + QStringLiteral("（定額）");
    case PricePlan::Kind::TimeOfUse:
        // The first band covering the current half hour gives the line; the band that follows is
        // appended after it.
        for (qsizetype i = 0; i < plan.bands.size(); ++i) {
            const TariffBand &band = plan.bands[i];
            if (!band.covers(index))
                continue;
            QString line = heading + QStringLiteral("現在 ") + priceText(band.yen) + u'（' +
                           tariffBandText(band) + u'）';
            // The band that follows is the one that starts where this one ends.
            for (const TariffBand &next : plan.bands)
                if (&next != &band && next.first == band.end % kHalfHours)
                    line += QStringLiteral("次は ") + clockOf(next.first) +
                            QStringLiteral("から ") + priceText(next.yen);
            return line;
        }
        // No band covers the current half hour, which happens only in a gap.
        return heading + QStringLiteral("取得できません");
    case PricePlan::Kind::Market:
        break;
    }
    if (priceAreaName(areaKey).isEmpty())
        return heading + areaLabel + QStringLiteral("には市場価格がありません");
    const std::optional<PaidPrices> paid = paidPrices(plan, prices, areaKey, japanNow.date());
    if (!paid)
        return heading + QStringLiteral("取得できません");
    return dayPriceLine(heading, paid->today, paid->tomorrow ? &*paid->tomorrow : nullptr, index);
}

QString planToolTip(const PricePlan &plan, const std::optional<MarketPrices> &prices,
                    const QString &areaKey, const QDateTime &japanNow) {
    if (!plan.isSet())
        return {};
    QStringList lines;
    const std::optional<PaidPrices> paid = paidPrices(plan, prices, areaKey, japanNow.date());
    if (paid && paid->tomorrow) {
        // A window of six half hours, so first + 5 is the last half hour of the three hours.
        if (const std::optional<PriceWindow> window = cheapestThreeHours(*paid->tomorrow))
            lines << QStringLiteral("明日いちばん安い3時間（あなたの単価）：") +
                         bandText(window->first, window->first + 5) + QStringLiteral("（平均 ") +
                         priceText(window->mean) + u'）';
    }
    switch (plan.kind) {
    case PricePlan::Kind::Market:
        // The tax shows as a multiplier with two decimals: 10% prints as "1.10".
        lines << QStringLiteral(
                     "単価 ＝ (エリアプライス ÷ (1 − %1%) ＋ %2円) × %3（0.01円未満切り捨て）"
                     "＋ %4円 ＋ 再エネ賦課金 %5円")
                     .arg(figure(plan.lossPercent), QString::number(plan.adderYen, 'f', 2),
                          QString::number(1 + plan.taxPercent / 100, 'f', 2),
                          QString::number(plan.otherYen, 'f', 2),
                          QString::number(plan.surchargeYen, 'f', 2));
        break;
    case PricePlan::Kind::TimeOfUse: {
        QStringList bands;
        for (const TariffBand &band : plan.bands)
            bands << tariffBandText(band) + u' ' + priceText(band.yen);
        lines << QStringLiteral("時間帯別：") + bands.join(QStringLiteral("、"));
        break;
    }
    case PricePlan::Kind::Flat:
        lines << QStringLiteral("定額：") + priceText(plan.flatYen);
        break;
    case PricePlan::Kind::None:
        break;
    }
    return lines.join(u'\n');
}

} // namespace kapparo
