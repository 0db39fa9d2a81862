/*
 * Puts usage percentages and reserve margins on one four-step Severity scale, words and colours
 * those levels, and runs the desktop alert rule and the outlook panel's text. horizonReadings
 * gathers the three horizons (the shown figure, today, tomorrow) from the outlook and the reserve
 * download. decideAlerts compares them with the AlertState kept for the same day and area and
 * returns the notices together with the next state, which alertStateText and alertStateFromText
 * keep as one line of text between runs. The easing margins hold an announced level until its
 * values move back from the line. standingAlertLevel and standingAlertText name today's or
 * tomorrow's tight level without regard to what was announced.
 */
#include "demand/SupplyAlert.h"

#include "core/Text.h"
#include "demand/UsageEvaluation.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace kapparo {

namespace {

// The levels' lines: usage from 90, 95 and 97 %; reserve below 5 and below 3 %.
struct Level {
    Severity severity;
    double usageFrom;    // usage at or above this is the level
    // Read only by clearOfLine; reserveSeverity keeps its own 3 and 5 boundaries, so the two must
    // be changed together.
    double reserveBelow; // a margin below this is the level (the reserve's nearest level)
    const char16_t *usageText;
};
// Indexed by int(Severity), so the rows must stay in the enum's order 0 to 3.
constexpr Level kLevels[] = {
    {Severity::Stable, 0, 0, u"安定的"},
    {Severity::SomewhatTight, 90, 5, u"やや厳しい"},
    {Severity::Tight, 95, 5, u"厳しい"},
    {Severity::VeryTight, 97, 3, u"非常に厳しい"},
};

// The clamp keeps a Severity outside 0..3 from indexing past the table: 5 reads VeryTight's row,
// -1 Stable's.
const Level &levelOf(Severity severity) {
    return kLevels[std::clamp(int(severity), 0, 3)];
}

// How far a value must move back from the threshold's line before the alert eases, so that a
// value hovering at the line does not alert and ease at every refresh.
constexpr double kUsageEaseMargin = 1.0;
// With the line at Tight, usage eases only at 94 or below and a reserve only at 5.5 or above.
constexpr double kReserveEaseMargin = 0.5;

// On equal levels a is returned.
Severity worse(Severity a, Severity b) {
    return int(a) >= int(b) ? a : b;
}

// Empty parts are dropped and nothing at all gives "", so a line never ends in empty brackets:
// {"17:30〜18:00", "東京"} gives "（17:30〜18:00・東京）", {"", "東京"} gives "（東京）".
QString bracketed(const QStringList &parts) {
    QStringList written;
    for (const QString &part : parts)
        if (!part.isEmpty())
            written << part;
    return written.isEmpty() ? QString() : u'（' + written.join(u'・') + u'）';
}

// Nothing for an unknown usage, so callers can tell "not known" from Stable.
std::optional<Severity> usageLevel(const HorizonReading &reading) {
    return reading.usage ? std::optional(usageSeverity(*reading.usage)) : std::nullopt;
}

std::optional<Severity> reserveLevel(const HorizonReading &reading) {
    return reading.reserve ? std::optional(reserveSeverity(*reading.reserve)) : std::nullopt;
}

// An unknown level never reaches any threshold.
bool reaches(const std::optional<Severity> &level, Severity threshold) {
    return level && int(*level) >= int(threshold);
}

// Whether every known value of the horizon is clear of the threshold's line by the margin.
bool clearOfLine(const HorizonReading &reading, Severity threshold) {
    const Level &line = levelOf(threshold);
    if (reading.usage && *reading.usage > line.usageFrom - kUsageEaseMargin)
        return false;
    if (reading.reserve && *reading.reserve < line.reserveBelow + kReserveEaseMargin)
        return false;
    return true;
}

// With threshold Tight, usage 96 (Tight) and reserve 2.8 (VeryTight), the reserve reaches and is
// the worse, so the summary says 警報の水準 and the body has both lines. With usage 98 and reserve 4
// the usage word 非常に厳しい wins, both lines still shown.
AlertNotice alertNotice(const HorizonReading &reading, Horizon horizon, Severity threshold) {
    const std::optional<Severity> usage = usageLevel(reading);
    const std::optional<Severity> reserve = reserveLevel(reading);
    const Severity usageSeen = usage.value_or(Severity::Stable);
    const Severity reserveSeen = reserve.value_or(Severity::Stable);
    // The worst reason names the level; the official reserve level wins a tie.
    const QString level = reaches(reserve, threshold) && int(reserveSeen) >= int(usageSeen)
                              ? reserveLevelText(reserveSeen)
                              : usageLevelText(usageSeen);
    QStringList lines;
    if (reaches(usage, threshold))
        lines << usageReasonLine(reading, horizon);
    if (reaches(reserve, threshold))
        lines << reserveReasonLine(reading);
    return {QStringLiteral("需給警告：") + level + u'（' + horizonText(horizon) + u'）',
            lines.join(CR), worse(usageSeen, reserveSeen) == Severity::VeryTight};
}

// Every known value goes in the body, not only the reasons that had reached the line, so the user
// sees where each stands now.
AlertNotice easingNotice(const HorizonReading &reading, Horizon horizon) {
    QStringList lines;
    if (reading.usage)
        lines << usageReasonLine(reading, horizon);
    if (reading.reserve)
        lines << reserveReasonLine(reading);
    return {QStringLiteral("需給警告の解除（") + horizonText(horizon) + u'）', lines.join(CR),
            false};
}

QString percentText(int percent) {
    return QString::number(percent) + u'%';
}

// Checked in this order: unavailable with no published peak, then a file of another day (which
// hides even a published peak), then not yet published. A reserve below 5 % raises the level but
// the words stay usage's: usage 96 with no band and reserve 4 gives "明日：使用率ピーク 96% 予備率 4%（厳しい）".
OutlookLine dayLine(const QString &day, const DayOutlook &outlook, QDate otherDay,
                    bool unavailable) {
    const PeakForecast &peak = outlook.usagePeak;
    if (unavailable && !peak.published())
        return {day + QStringLiteral("：取得できません"), std::nullopt, unknownLevelText()};
    // What the file of another day says is about that day, not this one.
    if (otherDay.isValid())
        return {day + u'：' + otherDayText(otherDay), std::nullopt, unknownLevelText()};
    if (!peak.published())
        return {day + QStringLiteral("：まだ発表されていません"), std::nullopt, unknownLevelText()};
    QString text = day + QStringLiteral("：使用率ピーク ") + percentText(*peak.usagePercent) +
                   bracketed({peak.band});
    Severity severity = usageSeverity(*peak.usagePercent);
    if (peak.reservePercent) {
        // The band's bracket ends the usage; without one a blank does.
        text += (peak.band.isEmpty() ? QStringLiteral(" 予備率 ") : QStringLiteral("予備率 ")) +
                percentText(*peak.reservePercent);
        severity = worse(severity, reserveSeverity(*peak.reservePercent));
    }
    const QString level = usageLevelText(severity);
    return {text + u'（' + level + u'）', severity, level};
}

// Always two decimals: 2.8 gives "2.80%".
QString marginText(double margin) {
    return QString::number(margin, 'f', 2) + u'%';
}

} // namespace

// Scans from VeryTight down and takes the first line reached: 96.2 is below 97 but at least 95, so
// Tight; anything below 90, NaN included, is Stable.
Severity usageSeverity(double usagePercent) {
    for (int i = 3; i > 0; --i)
        if (usagePercent >= kLevels[i].usageFrom)
            return kLevels[i].severity;
    return Severity::Stable;
}

Severity reserveSeverity(double reserveMargin) {
    if (reserveMargin < 3)
        return Severity::VeryTight;
    if (reserveMargin < 5)
        return Severity::Tight;
    return Severity::Stable;
}

QString usageLevelText(Severity severity) {
    return QString::fromUtf16(levelOf(severity).usageText);
}

// Stable and SomewhatTight give "", which is why alertNotice takes the reserve word only when the
// reserve reached the threshold.
QString reserveLevelText(Severity severity) {
    switch (severity) {
    case Severity::VeryTight:
        return QStringLiteral("警報の水準");
    case Severity::Tight:
        return QStringLiteral("注意報の水準");
    default:
        return {};
    }
}

QString reserveLineLevelText(Severity severity) {
    const QString official = reserveLevelText(severity);
    // Maps the empty word of a reserve from 5 % up to 安定的.
    return official.isEmpty() ? usageLevelText(Severity::Stable) : official;
}

QString unknownLevelText() {
    return QStringLiteral("不明");
}

QString outlookExplanation() {
    return QStringLiteral("広域予備率は、エリアが属する広域ブロック全体の予備率で、国の需給ひっ迫"
                          "注意報・警報はこの値で出されます。予備率は、電力会社が発表する"
                          "そのエリアのピーク時の予備率です。");
}

// Only today and tomorrow count, and neither the user's threshold nor what was announced does; the
// strict comparison keeps today on a tie, which gives the same level.
std::optional<Severity> standingAlertLevel(const std::array<HorizonReading, 3> &readings) {
    std::optional<Severity> level;
    for (int h = 1; h < 3; ++h) {
        const HorizonReading &reading = readings[std::size_t(h)];
        const Severity seen = worse(usageLevel(reading).value_or(Severity::Stable),
                                    reserveLevel(reading).value_or(Severity::Stable));
        if (int(seen) >= int(Severity::Tight) && (!level || int(seen) > int(*level)))
            level = seen;
    }
    return level;
}

QString standingAlertText(const std::array<HorizonReading, 3> &readings) {
    const std::optional<Severity> level = standingAlertLevel(readings);
    if (!level)
        return {};
    // The first horizon with the standing level names the text, today before tomorrow, and the
    // notice is built with Tight as the threshold whatever the setting, so reasons of Tight and
    // above make its summary.
    for (int h = 1; h < 3; ++h) {
        const HorizonReading &reading = readings[std::size_t(h)];
        const Severity seen = worse(usageLevel(reading).value_or(Severity::Stable),
                                    reserveLevel(reading).value_or(Severity::Stable));
        if (seen == *level)
            return alertNotice(reading, Horizon(h), Severity::Tight).summary;
    }
    return {};
}

QColor severityColour(Severity severity) {
    switch (severity) {
    case Severity::Stable:
        return QColor(0x2E, 0x9D, 0x46); // green
    case Severity::SomewhatTight:
        return QColor(0xE6, 0xB4, 0x00); // amber
    case Severity::Tight:
        return QColor(0xF0, 0x6E, 0x00); // orange
    case Severity::VeryTight:
        return QColor(0xD6, 0x1F, 0x1F); // red
    }
    // A value outside the enum gets an invalid QColor.
    return {};
}

QString otherDayText(QDate day) {
    // Month and day are written unpadded, 2 and 3 rather than 02 and 03.
    return QStringLiteral("（%1月%2日のデータ）").arg(day.month()).arg(day.day());
}

QString horizonText(Horizon horizon) {
    switch (horizon) {
    case Horizon::Now:
        return QStringLiteral("現在");
    case Horizon::Today:
        return QStringLiteral("本日");
    case Horizon::Tomorrow:
        return QStringLiteral("明日");
    }
    return {};
}

AlertThreshold alertThresholdFromText(const QString &text) {
    // Only one character from 0 to 3 is read: "", "4" or "02" all give the default Tight.
    if (text.size() == 1 && text[0] >= u'0' && text[0] <= u'3')
        return AlertThreshold(text[0].unicode() - u'0');
    return kDefaultAlertThreshold;
}

QString alertThresholdText(AlertThreshold threshold) {
    return QString::number(std::clamp(int(threshold), 0, 3));
}

QList<QString> alertThresholdLabels() {
    return {QStringLiteral("通知しない"), QStringLiteral("やや厳しい以上"),
            QStringLiteral("厳しい以上"), QStringLiteral("非常に厳しい以上")};
}

QString alertStateText(const AlertState &state) {
    // The area goes last because its key may hold blanks; alertStateFromText takes everything
    // after the fifth blank as the area.
    return state.day.toString(Qt::ISODate) + u' ' + QString::number(int(state.announced[0])) +
           u' ' + QString::number(int(state.announced[1])) + u' ' +
           QString::number(int(state.announced[2])) + u' ' + alertThresholdText(state.threshold) +
           u' ' + state.area;
}

AlertState alertStateFromText(const QString &text) {
    // Five fields, then the area's key (which may hold blanks) to the end.
    const QString trimmed = text.trimmed();
    // The first five blank-separated fields; fewer than six fields in all leave the area empty and
    // reject the text.
    const QStringList parts = trimmed.section(u' ', 0, 4).split(u' ');
    AlertState state;
    state.area = trimmed.section(u' ', 5);
    if (parts.size() != 5 || state.area.isEmpty())
        return {};
    state.day = QDate::fromString(parts[0], Qt::ISODate);
    if (!state.day.isValid())
        return {};
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts[i + 1];
        if (part.size() != 1 || part[0] < u'0' || part[0] > u'3')
            return {};
        state.announced[std::size_t(i)] = Severity(part[0].unicode() - u'0');
    }
    // Stricter than alertThresholdFromText: a bad threshold field rejects the whole state rather
    // than taking the default.
    if (parts[4].size() != 1 || parts[4][0] < u'0' || parts[4][0] > u'3')
        return {};
    state.threshold = alertThresholdFromText(parts[4]);
    return state;
}

// The rule runs in a fixed order: take or reset the state, forget what the setting no longer
// covers, then compare each horizon's level with what it announced.
AlertDecision decideAlerts(const AlertState &state, const std::array<HorizonReading, 3> &readings,
                           AlertThreshold threshold, QDate japanToday, const QString &area) {
    AlertDecision decision;
    AlertState &next = decision.state;
    // What was announced belongs to its day and its area: another area's state is not eased.
    if (state.day == japanToday && japanToday.isValid() && state.area == area)
        next = state;
    next.day = japanToday;
    next.area = area;
    // What was announced under another setting and lies below the new one is forgotten without a
    // word: an easing notice would say the supply eased when only the setting changed.
    const Severity line = Severity(std::clamp(int(threshold), 0, 3));
    // Announced [3, 2, 0] under Tight becomes [3, 0, 0] under VeryTight, so today's 厳しい is dropped
    // without an easing notice; lowering the setting keeps entries, so only a worse level alerts
    // again.
    for (Severity &announced : next.announced)
        if (threshold == AlertThreshold::Off || int(announced) < int(line))
            announced = Severity::Stable;
    next.threshold = threshold;
    if (threshold == AlertThreshold::Off)
        return decision;

    for (int h = 0; h < 3; ++h) {
        const HorizonReading &reading = readings[std::size_t(h)];
        const std::optional<Severity> usage = usageLevel(reading);
        const std::optional<Severity> reserve = reserveLevel(reading);
        if (!usage && !reserve)
            continue; // nothing known: neither an alert nor its easing
        const Severity level =
            worse(usage.value_or(Severity::Stable), reserve.value_or(Severity::Stable));
        Severity &announced = next.announced[std::size_t(h)];
        // A notice comes only when the level rises above what was announced: announced Tight, now
        // VeryTight gives a notice; back to Tight gives nothing and the entry stays VeryTight, so
        // a later return to VeryTight is silent too.
        if (int(level) >= int(line)) {
            if (int(level) > int(announced)) {
                decision.notices << alertNotice(reading, Horizon(h), line);
                announced = level;
            }
        } else if (announced != Severity::Stable && clearOfLine(reading, line)) {
            decision.notices << easingNotice(reading, Horizon(h));
            announced = Severity::Stable;
        }
    }
    return decision;
}

QString usageReasonLine(const HorizonReading &reading, Horizon horizon) {
    if (!reading.usage)
        return {};
    // Other horizons round to a whole percent: 95.5 gives "96%".
    const QString figure = horizon == Horizon::Now ? formatPercent(*reading.usage) + u'%'
                                                   : percentText(int(std::lround(*reading.usage)));
    return QStringLiteral("使用率 ") + figure + bracketed({reading.usageBand});
}

QString reserveReasonLine(const HorizonReading &reading) {
    if (!reading.reserve)
        return {};
    // The band and the area share one bracket; either may be missing.
    return QStringLiteral("広域予備率 ") + marginText(*reading.reserve) +
           bracketed({reading.reserveBand, reading.reserveArea});
}

// Heights {20, 34, 20, 20, 20} with shown 3 give tops 28, 48, 82, 102, 102, heights 20, 34, 20, 0,
// 0 and a panel of max(118, 102 + 4) = 118; a text shorter than the step still takes 20.
OutlookPlaces outlookPlaces(const std::array<int, kOutlookPanelLines> &textHeights,
                            std::size_t shown) {
    // Under the heading, which takes the panel's first 28 pixels; a margin of 4 under the last
    // line keeps its last row off the border.
    constexpr int kFirstTop = 28, kStep = 20, kBottomMargin = 4;
    OutlookPlaces places;
    int top = kFirstTop;
    for (std::size_t i = 0; i < textHeights.size(); ++i) {
        places.tops[i] = top;
        places.heights[i] = i < shown ? std::max(kStep, textHeights[i]) : 0;
        top += places.heights[i];
    }
    places.panelHeight = std::max(kOutlookPanelHeight, top + kBottomMargin);
    return places;
}

OutlookPanel outlookPanel(const QString &areaLabel, const QString &operatorName,
                          const DemandOutlook &outlook, const std::optional<AreaReserve> &reserve,
                          const QDateTime &japanNow) {
    OutlookPanel panel;
    panel.heading = QStringLiteral("【需給の見通し（") + areaLabel + QStringLiteral("）】");
    panel.lines[0] =
        dayLine(QStringLiteral("本日"), outlook.today, outlook.otherDay, outlook.unavailable);
    panel.lines[1] =
        dayLine(QStringLiteral("明日"), outlook.tomorrow, outlook.otherDay, outlook.unavailable);

    OutlookLine &line = panel.lines[2];
    line.text = QStringLiteral("広域予備率：");
    // Today's minimum counts only from the current half hour on, tomorrow's the whole day; the
    // line's level is the worse of the days that have one.
    if (reserve) {
        const std::optional<ReserveMinimum> minima[2] = {
            lowestMargin(reserve->today, halfHourIndex(japanNow.time())),
            lowestMargin(reserve->tomorrow)};
        const QString names[2] = {QStringLiteral("本日最小 "), QStringLiteral("明日最小 ")};
        for (int day = 0; day < 2; ++day) {
            if (!minima[day])
                continue;
            line.text += names[day] + marginText(minima[day]->margin) +
                         bracketed({halfHourBand(minima[day]->index)});
            const Severity severity = reserveSeverity(minima[day]->margin);
            line.severity = line.severity ? worse(*line.severity, severity) : severity;
        }
    }
    // No minimum on either day, or no reserve at all, gives "取得できません" with the unknown word.
    if (line.severity) {
        line.levelText = reserveLineLevelText(*line.severity);
        line.text += line.levelText;
    } else {
        line.text += QStringLiteral("取得できません");
        line.levelText = unknownLevelText();
    }
    panel.footnote = QStringLiteral("※需給の見通しは") + operatorName +
                     QStringLiteral("と電力広域的運営推進機関の発表によります。");
    return panel;
}

OutlookPanel awaitedOutlookPanel(const QString &areaLabel, const QString &operatorName) {
    // Built from empty inputs only for its heading and footnote; all three lines are then
    // replaced, so the empty outlook's texts never show.
    OutlookPanel panel = outlookPanel(areaLabel, operatorName, {}, std::nullopt, {});
    const QString names[3] = {QStringLiteral("本日"), QStringLiteral("明日"),
                              QStringLiteral("広域予備率")};
    for (int i = 0; i < 3; ++i)
        panel.lines[std::size_t(i)] = {names[i] + QStringLiteral("：取得中…"), std::nullopt,
                                       unknownLevelText()};
    return panel;
}

std::array<HorizonReading, 3>
horizonReadings(std::optional<double> shownPercent, const QString &shownBand,
                const DemandOutlook &outlook, const std::optional<AreaReserve> &reserve,
                const QString &reserveArea, const QDateTime &japanNow) {
    std::array<HorizonReading, 3> readings;
    readings[0].usage = shownPercent;
    // The band is kept only with a figure, so an unknown usage never carries a stale band.
    if (shownPercent)
        readings[0].usageBand = shownBand;

    const DayOutlook *days[2] = {&outlook.today, &outlook.tomorrow};
    for (int day = 0; day < 2; ++day) {
        HorizonReading &reading = readings[std::size_t(day + 1)];
        const PeakForecast &peak = days[day]->usagePeak;
        // An unpublished peak leaves the usage unset, so the horizon counts as unknown rather than
        // Stable.
        if (peak.published()) {
            reading.usage = *peak.usagePercent;
            reading.usageBand = peak.band;
        }
        if (!reserve)
            continue;
        // Today's half hours that have ended no longer count.
        const std::optional<ReserveMinimum> lowest =
            day == 0 ? lowestMargin(reserve->today, halfHourIndex(japanNow.time()))
                     : lowestMargin(reserve->tomorrow);
        // The area is set only beside a margin, so reserveReasonLine's bracket never names an area
        // without a figure.
        if (lowest) {
            reading.reserve = lowest->margin;
            reading.reserveBand = halfHourBand(lowest->index);
            reading.reserveArea = reserveArea;
        }
    }
    return readings;
}

} // namespace kapparo
