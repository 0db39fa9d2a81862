#pragma once

#include "demand/DemandOutlook.h"
#include "demand/ReserveMargin.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kapparo {

// One scale for both kinds of level: usage (でんき予報's four steps) and reserve (the official
// levels: 注意報の水準 counts as 厳しい, 警報の水準 as 非常に厳しい).
enum class Severity {
    Stable = 0,        // 安定的 (usage below 90 %), reserve 5 % and above
    SomewhatTight = 1, // やや厳しい (90 to below 95 %)
    Tight = 2,         // 厳しい (95 to below 97 %); 注意報の水準 (reserve below 5 %)
    VeryTight = 3,     // 非常に厳しい (97 % and above); 警報の水準 (reserve below 3 %)
};

Severity usageSeverity(double usagePercent);
Severity reserveSeverity(double reserveMargin);
// 「安定的」「やや厳しい」「厳しい」「非常に厳しい」
QString usageLevelText(Severity severity);
// 「注意報の水準」 (Tight), 「警報の水準」 (VeryTight); "" below them
QString reserveLevelText(Severity severity);
// The reserve line's word: reserveLevelText, 「安定的」 from 5 % up.
QString reserveLineLevelText(Severity severity);
// The word for a level icon that shows nothing known: 「不明」.
QString unknownLevelText();
// What the outlook panel's tooltip says of its two kinds of reserve.
QString outlookExplanation();
// The colour of a level for the panel's icons and the tray's lines.
QColor severityColour(Severity severity);

// The horizons an alert is about.
enum class Horizon { Now = 0, Today = 1, Tomorrow = 2 };
QString horizonText(Horizon horizon); // 現在, 本日, 明日
// What stands for a day's figures when only a file of another day is at hand:
// 「（2月3日のデータ）」.
QString otherDayText(QDate day);

// The setting 「需給警告」: the lowest level that is announced. Stored as "0".."3"; anything else
// (a missing setting included) is the default 厳しい以上.
enum class AlertThreshold { Off = 0, SomewhatTight = 1, Tight = 2, VeryTight = 3 };
inline constexpr AlertThreshold kDefaultAlertThreshold = AlertThreshold::Tight;
AlertThreshold alertThresholdFromText(const QString &text);
QString alertThresholdText(AlertThreshold threshold); // "0".."3"
// The pop-up's items in order: 通知しない, やや厳しい以上, 厳しい以上, 非常に厳しい以上.
QList<QString> alertThresholdLabels();

// What one horizon says at a refresh. Unset values are not known (not published, not available).
struct HorizonReading {
    std::optional<double> usage; // 現在: the shown percentage; 本日/明日: the file's whole percent
    QString usageBand;           // "17:00〜18:00"
    std::optional<double> reserve; // the lowest 広域予備率 of the horizon
    QString reserveBand;           // "17:30〜18:00"
    QString reserveArea;           // the download's area name, "東京"
};

// The alert that stands while today's or tomorrow's level is 厳しい or worse (whether announced
// or not): 「需給警告：警報の水準（明日）」, the worse horizon (today on a tie) named as its
// notice would; "" while neither is.
QString standingAlertText(const std::array<HorizonReading, 3> &readings);
std::optional<Severity> standingAlertLevel(const std::array<HorizonReading, 3> &readings);

// What has been announced, per horizon, on one day of Japan's calendar for one area. Kept in
// Kapparo's own settings so that a restart does not repeat the day's alerts.
struct AlertState {
    QDate day;
    std::array<Severity, 3> announced{Severity::Stable, Severity::Stable, Severity::Stable};
    AlertThreshold threshold = kDefaultAlertThreshold; // the setting the state was made under
    QString area;                                      // the key of the area it was made for
};
QString alertStateText(const AlertState &state);    // "2026-07-01 2 0 3 2 tokyo"
AlertState alertStateFromText(const QString &text); // a fresh state for anything unreadable

// One desktop notification of the alert rule.
struct AlertNotice {
    QString summary; // 需給警告：警報の水準（明日） / 需給警告の解除（明日）
    QString body;    // one line per reason, joined by CR
    bool critical = false; // 非常に厳しい and 警報の水準: urgency critical, stays until dismissed
};

struct AlertDecision {
    QList<AlertNotice> notices;
    AlertState state;
};

// The alert rule. A horizon whose level reaches the threshold and is worse than what was
// announced for it today gives one notice; one that was announced and has fallen below the
// threshold gives one easing notice, but only after its values have moved 1 point (usage) or
// 0.5 point (reserve) away from the threshold's line. A horizon with no known value changes
// nothing. A new day, or another area, starts afresh (nothing is eased for the area left, whose
// supply did not change); a changed threshold forgets, silently, what lies below it
// (通知しない forgets everything, so turning alerts back on announces what is still tight).
// - the level of a horizon is the worse of its usage and reserve levels; the easing needs every
//   known value clear of the line (usage at most line − 1, reserve at least line + 0.5; the
//   reserve's line is 5 % for やや厳しい and 厳しい, 3 % for 非常に厳しい);
// - an alert's summary names the worst reason that reached the threshold (the reserve's official
//   level on a tie), its body one line per such reason (usage first); critical when the level is
//   非常に厳しい or 警報の水準. An easing's body gives every known value.
AlertDecision decideAlerts(const AlertState &state, const std::array<HorizonReading, 3> &readings,
                           AlertThreshold threshold, QDate japanToday, const QString &area);

// The reason lines of the notifications and the tray: "使用率 96%（17:00〜18:00）" (the 現在
// horizon writes the shown figure, "96.23%"), "広域予備率 2.81%（17:30〜18:00・東京）".
QString usageReasonLine(const HorizonReading &reading, Horizon horizon);
QString reserveReasonLine(const HorizonReading &reading);

// The outlook panel's lines for an area of today's layout (also the tray tooltip's lines).
struct OutlookLine {
    QString text;
    std::optional<Severity> severity; // the icon's level; none when nothing is known
    QString levelText; // the icon's level in words, for its tooltip and accessible name
};
struct OutlookPanel {
    QString heading; // 【需給の見通し（東京エリア）】
    std::array<OutlookLine, 3> lines;
    QString footnote; // names the sources
};

// Where the panel's lines of today's areas go (the three outlook lines, the price line and, while
// a plan is set, the line of the user's price), in pixels from the panel's top, from the height
// each line's text takes at the panel's one font (its rows at the label's width): the first
// `shown` lines (the lines after them take no room), one under the other from under the heading, a
// line of one row in the panel's 20-pixel step, a longer one in all its rows. The panel keeps its
// 118 pixels where that holds them and its bottom margin, and grows by what it lacks.
inline constexpr std::size_t kOutlookPanelLines = 5;
struct OutlookPlaces {
    std::array<int, kOutlookPanelLines> tops{};
    std::array<int, kOutlookPanelLines> heights{};
    int panelHeight = 0;
};
inline constexpr int kOutlookPanelHeight = 118;
OutlookPlaces outlookPlaces(const std::array<int, kOutlookPanelLines> &textHeights,
                            std::size_t shown);
// Each line ends with its level in words (the day lines in the usage steps' words, the reserve
// line in the official levels'): today: "本日：使用率ピーク 89%（2:00〜3:00）予備率 13%（安定的）"
// ("予備率 N%" left out when the file gives none; "使用率ピーク 89% 予備率 13%（安定的）" when it
// gives no band) or
// "本日：まだ発表されていません" ("本日：（2月3日のデータ）" when the file is of another day,
// "本日：取得できません" when the outlook is unavailable: no file could be had),
// tomorrow: "明日：…" likewise, reserve:
// "広域予備率：本日最小 7.80%（16:30〜17:00）明日最小 2.81%（17:30〜18:00）警報の水準" (…安定的
// when no margin is below 5 %) or
// "広域予備率：取得できません". A day without a margin is left out of the reserve line
// ("広域予備率：明日最小 2.81%（17:30〜18:00）" once today's half hours have all ended or are
// blank); with neither day it is "取得できません". reserve is nothing when the download failed, was
// stale or does not list the area; japanNow decides which of today's half hours have ended. Each
// line's severity is the worse of its usage and reserve levels.
OutlookPanel outlookPanel(const QString &areaLabel, const QString &operatorName,
                          const DemandOutlook &outlook, const std::optional<AreaReserve> &reserve,
                          const QDateTime &japanNow);

// The panel while the area's first file and the reserve download are awaited: the area's own
// heading and footnote, each line 「本日：取得中…」, 「明日：取得中…」, 「広域予備率：取得中…」
// with an unknown level.
OutlookPanel awaitedOutlookPanel(const QString &areaLabel, const QString &operatorName);

// The three readings the alert rule takes: 現在 the shown figure (none when nothing is shown),
// 本日 today's usage peak and the lowest margin of today's remaining half hours, 明日 tomorrow's.
std::array<HorizonReading, 3>
horizonReadings(std::optional<double> shownPercent, const QString &shownBand,
                const DemandOutlook &outlook, const std::optional<AreaReserve> &reserve,
                const QString &reserveArea, const QDateTime &japanNow);

} // namespace kapparo
