/*
 * Decides when the user's price and CO2 lines are announced and records, per area and day, what
 * has been said. priceThresholdReading fills a reading's price half from the plan's paid prices or
 * from the area's market prices. checkThresholds compares that reading with the lines and a kept
 * state, and returns notices together with the next state. Each state travels as a six-field text
 * that thresholdStateFromText reads and withAreaThresholdState merges back into the ';'-joined
 * kept text.
 */
#include "market/PriceThreshold.h"

#include "core/HalfHour.h"
#include "core/OwnSettings.h"

#include <QStringList>

#include <cmath>

namespace kapparo {

namespace {

// "10円", "9.5円": the line as the user set it.
QString lineYen(double yen) {
    // Ten significant digits in 'g' form drop trailing zeros, so 10 gives "10円" and 9.5 gives
    // "9.5円".
    return QString::number(yen, 'g', 10) + u'円';
}

QString gramsText(double grams) {
    return QString::number(qRound(grams)) + QStringLiteral("g/kWh");
}

} // namespace

QString thresholdStateText(const ThresholdState &state) {
    // The fields are the area, the ISO day, one "beyond:halfHour" pair for each line in Low, High,
    // Co2 order, and the tomorrow flag: six fields, the count the parser insists on.
    QStringList parts{state.area, state.day.toString(Qt::ISODate)};
    for (const ThresholdState::Line &line : state.lines)
        parts << QStringLiteral("%1:%2").arg(line.beyond ? 1 : 0).arg(line.halfHour);
    parts << (state.tomorrowListed ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(u' ');
}

ThresholdState thresholdStateFromText(const QString &text) {
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    ThresholdState state;
    // A wrong field count yields a default state with an empty area and an invalid day, so it
    // matches no lookup for a non-empty area.
    if (parts.size() != 6)
        return {};
    state.area = parts[0];
    state.day = QDate::fromString(parts[1], Qt::ISODate);
    for (int i = 0; i < 3; ++i) {
        const QStringList line = parts[2 + i].split(u':');
        bool beyondOk = false, halfHourOk = false;
        const int beyond = line.value(0).toInt(&beyondOk);
        const int halfHour = line.value(1).toInt(&halfHourOk);
        // Only 0 or 1 for beyond, and -1 (never said) through 47 for the half hour, are taken;
        // anything else discards the whole text.
        if (line.size() != 2 || !beyondOk || !halfHourOk || beyond < 0 || beyond > 1 ||
            halfHour < -1 || halfHour > 47)
            return {};
        state.lines[std::size_t(i)] = {beyond == 1, halfHour};
    }
    if (!state.day.isValid() || (parts[5] != u"0" && parts[5] != u"1"))
        return {};
    state.tomorrowListed = parts[5] == u"1";
    return state;
}

ThresholdState areaThresholdState(const QString &kept, const QString &area, QDate day) {
    // The first kept text for this area and day wins; unreadable texts parse to an empty area and
    // are passed by.
    for (const QString &text : kept.split(u';', Qt::SkipEmptyParts)) {
        const ThresholdState state = thresholdStateFromText(text);
        if (state.area == area && state.day == day)
            return state;
    }
    return ThresholdState{area, day, {}, false};
}

QString withAreaThresholdState(const QString &kept, const ThresholdState &state) {
    QStringList states;
    for (const QString &text : kept.split(u';', Qt::SkipEmptyParts)) {
        const ThresholdState other = thresholdStateFromText(text);
        // Keeps other areas' states of the same day. This area's old text, other days and
        // unreadable texts are dropped, and the new state goes last, so yesterday's texts all
        // vanish once today's state is stored.
        if (other.day == state.day && other.area != state.area && !other.area.isEmpty())
            states << thresholdStateText(other);
    }
    states << thresholdStateText(state);
    return states.join(u';');
}

QString halfHoursAtOrUnder(const HalfHourPrices &prices, double line) {
    QStringList runs;
    for (int i = 0; i < 48; ++i) {
        if (!prices[std::size_t(i)] || *prices[std::size_t(i)] > line)
            continue;
        int last = i;
        while (last + 1 < 48 && prices[std::size_t(last + 1)] &&
               *prices[std::size_t(last + 1)] <= line)
            ++last;
        runs << bandText(i, last);
        i = last;
    }
    return runs.join(QStringLiteral("、"));
}

ThresholdReading priceThresholdReading(const PricePlan &plan,
                                       const std::optional<MarketPrices> &prices,
                                       const QString &areaKey, const QString &areaLabel,
                                       const QDateTime &japanNow) {
    ThresholdReading reading;
    reading.area = areaKey;
    reading.areaLabel = areaLabel;
    reading.day = japanNow.date();
    reading.halfHour = halfHourIndex(japanNow.time());
    reading.ownPrice = plan.isSet();
    const std::size_t index = std::size_t(reading.halfHour);
    // With a plan set, the area's market figures are not read here; if paidPrices yields nothing
    // for the day, the price stays unset.
    if (plan.isSet()) {
        if (const std::optional<PaidPrices> paid = paidPrices(plan, prices, areaKey, reading.day)) {
            reading.priceYen = paid->today[index];
            // A time-of-use or flat plan's tomorrow is no news: only the market's is listed.
            if (plan.kind == PricePlan::Kind::Market)
                reading.tomorrow = paid->tomorrow;
        }
        return reading;
    }
    const QString area = priceAreaName(areaKey);
    const std::optional<MarketPrices> current = pricesOfDay(prices, reading.day);
    // With no area name or no prices for this day, the reading carries neither a price nor
    // tomorrow's prices.
    if (area.isEmpty() || !current)
        return reading;
    if (const auto today = current->todayPrices.constFind(area);
        today != current->todayPrices.cend())
        reading.priceYen = (*today)[index];
    if (const auto tomorrow = current->tomorrowPrices.constFind(area);
        tomorrow != current->tomorrowPrices.cend())
        reading.tomorrow = *tomorrow;
    return reading;
}

ThresholdLines readThresholdLines(const QString &prefFolder) {
    const QString text = readOwnSettingsText(prefFolder);
    const auto line = [&text](const QString &tag) -> std::optional<double> {
        bool ok = false;
        // A figure that does not read, or reads as something that is not finite, leaves its line
        // off.
        const double value = ownSettingFromText(text, tag).trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    };
    return {line(own::kNoticeBelow), line(own::kNoticeAbove), line(own::kNoticeCo2)};
}

ThresholdOutcome checkThresholds(const ThresholdState &state, const ThresholdLines &lines,
                                 const ThresholdReading &reading) {
    ThresholdOutcome outcome{{}, state};
    ThresholdState &next = outcome.state;
    // A reading for another area or day discards every line's record and the tomorrow flag.
    if (next.area != reading.area || next.day != reading.day)
        next = ThresholdState{reading.area, reading.day, {}, false};
    const QString word = reading.ownPrice ? QStringLiteral("単価") : QStringLiteral("市場価格");
    const QString priceSummary = word + QStringLiteral("のお知らせ（") + reading.areaLabel + u'）';

    // One line: `reached` where the figure is at or past it, `back` where it has gone back past
    // it by the margin.
    const auto check = [&](ThresholdLine which, bool reached, bool back, int halfHour,
                           const QString &summary, const QString &body) {
        // A line already said only waits to be re-armed. With a low line of 10 and a margin of 1:
        // 9.8 in half hour 20 notifies, 10.5 stays quiet, 11.2 re-arms, and 9.9 notifies again
        // unless it is still half hour 20.
        ThresholdState::Line &line = next.lines[std::size_t(which)];
        if (line.beyond) {
            if (back)
                line.beyond = false;
            return;
        }
        if (!reached || line.halfHour == halfHour)
            return;
        line = {true, halfHour};
        outcome.notices.append({summary, body});
    };
    if (lines.lowYen && reading.priceYen) {
        const double price = *reading.priceYen, at = *lines.lowYen;
        check(ThresholdLine::Low, price <= at, price > at + kPriceRearmYen, reading.halfHour,
              priceSummary,
              word + u' ' + priceText(price) + u'（' +
                  bandText(reading.halfHour, reading.halfHour) + QStringLiteral("）：設定した ") +
                  lineYen(at) + QStringLiteral(" を下回りました"));
    }
    if (lines.highYen && reading.priceYen) {
        const double price = *reading.priceYen, at = *lines.highYen;
        check(ThresholdLine::High, price >= at, price < at - kPriceRearmYen, reading.halfHour,
              priceSummary,
              word + u' ' + priceText(price) + u'（' +
                  bandText(reading.halfHour, reading.halfHour) + QStringLiteral("）：設定した ") +
                  lineYen(at) + QStringLiteral(" を上回りました"));
    }
    // The CO2 line follows the mix's own latest half hour; -1 means there is no mix reading, and
    // the line is skipped.
    if (lines.co2Grams && reading.co2Grams && reading.co2HalfHour >= 0) {
        const double grams = *reading.co2Grams, at = *lines.co2Grams;
        check(ThresholdLine::Co2, grams <= at, grams > at + kCo2RearmGrams, reading.co2HalfHour,
              QStringLiteral("CO2のお知らせ（") + reading.areaLabel + u'）',
              QStringLiteral("CO2 ") + gramsText(grams) + u'（' +
                  bandText(reading.co2HalfHour, reading.co2HalfHour) +
                  QStringLiteral("）：設定した ") + gramsText(at) +
                  QStringLiteral(" を下回りました"));
    }
    if (lines.lowYen && reading.tomorrow && !next.tomorrowListed) {
        // The flag is set even when no half hour is under the line, so tomorrow is examined only
        // once per state and not again on later refreshes.
        next.tomorrowListed = true;
        const QString runs = halfHoursAtOrUnder(*reading.tomorrow, *lines.lowYen);
        if (!runs.isEmpty())
            outcome.notices.append({priceSummary, QStringLiteral("明日 ") + word +
                                                      lineYen(*lines.lowYen) +
                                                      QStringLiteral("以下：") + runs});
    }
    return outcome;
}

} // namespace kapparo
