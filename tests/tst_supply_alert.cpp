// The supply levels, the alert rule over sequences of refreshes, and the texts of the alerts and
// of the outlook panel.
#include "demand/SupplyAlert.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace kapparo;

namespace {

// Short names for the four settings keep each refresh of the step tables on one line.
constexpr auto Off = AlertThreshold::Off;
constexpr auto Somewhat = AlertThreshold::SomewhatTight;
constexpr auto Tight = AlertThreshold::Tight;
constexpr auto Very = AlertThreshold::VeryTight;

// One refresh: the setting, the day and one horizon's values; what it should announce, written
// as the summaries joined by " / ", a critical one marked with a leading "!".
struct Step {
    // The setting passed to decideAlerts for this refresh; under Off nothing is announced, as the
    // "off" row shows.
    AlertThreshold threshold;
    // An absent usage or reserve stands for a value not known at this refresh; it neither
    // announces nor eases.
    std::optional<double> usage;
    std::optional<double> reserve;
    // Empty means the refresh must announce nothing.
    QString expected;
    // A day unlike the one in the state starts the announcements afresh.
    int day = 5; // of February 2026
    // Only this horizon's slot of the three readings gets the values; the other two stay
    // default-constructed.
    Horizon horizon = Horizon::Tomorrow;
    // An area unlike the one in the state discards what was announced there, without an easing
    // notice.
    QString area = QStringLiteral("tokyo");
};

// Lets the tables write none for an unknown value instead of std::nullopt.
const std::nullopt_t none = std::nullopt;

// Keeps the order decideAlerts returns; with no notices the result is empty, which is how a Step's
// empty expectation matches.
QString summaries(const QList<AlertNotice> &notices) {
    QStringList texts;
    for (const AlertNotice &notice : notices)
        texts << (notice.critical ? u'!' + notice.summary : notice.summary);
    return texts.join(QStringLiteral(" / "));
}

// The fixed bands and the area 東京 appear verbatim in the expected notice bodies, e.g. "使用率
// 97%（17:00〜18:00）".
HorizonReading reading(std::optional<double> usage, std::optional<double> reserve) {
    HorizonReading r;
    r.usage = usage;
    r.usageBand = QStringLiteral("17:00〜18:00");
    r.reserve = reserve;
    r.reserveBand = QStringLiteral("17:30〜18:00");
    r.reserveArea = QStringLiteral("東京");
    return r;
}

// A file's peak: a whole usage percent, an optional reserve from the file, and a band that may be
// empty.
PeakForecast peak(int usage, std::optional<int> reserve, const QString &band) {
    PeakForecast p;
    p.usagePercent = usage;
    p.reservePercent = reserve;
    p.band = band;
    return p;
}

const QString kTokyo = QStringLiteral("tokyo");

// Gives the "-" or the level number in the middle column of panel_data's expected lines.
QString severityName(const std::optional<Severity> &severity) {
    return severity ? QString::number(int(*severity)) : QStringLiteral("-");
}

// 16:10 at a fixed UTC+9 offset; reserve half-hours that ended before it no longer count, so index
// 10 (5:00〜5:30) is dropped while index 32 (16:00〜16:30) still counts.
const QDateTime kAfternoon(QDate(2026, 2, 5), QTime(16, 10), QTimeZone(9 * 3600));

} // namespace

// Registers the step list and the outlook with the meta-type system so QTest can hold them in data
// columns.
Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(kapparo::DemandOutlook)

class TestSupplyAlert : public QObject {
    Q_OBJECT
private slots:
    void levels_data();
    void levels();
    void thresholds();
    void sequences_data();
    void sequences();
    void independentHorizons();
    void noticeTexts_data();
    void noticeTexts();
    void stateText();
    void stateSurvivesRestart();
    void panel_data();
    void panel();
    void readingsOfARefresh();
};

// Usage boundaries are inclusive: 90, 95 and 97 start levels 1, 2 and 3. The reserve skips level
// 1: under 5 is level 2, under 3 is level 3, and exactly 5 gives level 0 with an empty text.
void TestSupplyAlert::levels_data() {
    QTest::addColumn<bool>("isReserve");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("severity");
    QTest::addColumn<QString>("text");
    QTest::newRow("usage 89.99") << false << 89.99 << 0 << "安定的";
    QTest::newRow("usage 90") << false << 90.0 << 1 << "やや厳しい";
    QTest::newRow("usage 94.99") << false << 94.99 << 1 << "やや厳しい";
    QTest::newRow("usage 95") << false << 95.0 << 2 << "厳しい";
    QTest::newRow("usage 96.99") << false << 96.99 << 2 << "厳しい";
    QTest::newRow("usage 97") << false << 97.0 << 3 << "非常に厳しい";
    QTest::newRow("reserve 5") << true << 5.0 << 0 << "";
    QTest::newRow("reserve 4.99") << true << 4.99 << 2 << "注意報の水準";
    QTest::newRow("reserve 3") << true << 3.0 << 2 << "注意報の水準";
    QTest::newRow("reserve 2.99") << true << 2.99 << 3 << "警報の水準";
    QTest::newRow("reserve below zero") << true << -1.0 << 3 << "警報の水準";
}

// Chooses the reserve or the usage scale, then checks both the level number and its word.
void TestSupplyAlert::levels() {
    QFETCH(bool, isReserve);
    QFETCH(double, value);
    QFETCH(int, severity);
    QFETCH(QString, text);
    const Severity level = isReserve ? reserveSeverity(value) : usageSeverity(value);
    QCOMPARE(int(level), severity);
    QCOMPARE(isReserve ? reserveLevelText(level) : usageLevelText(level), text);
}

void TestSupplyAlert::thresholds() {
    QCOMPARE(alertThresholdLabels(),
             (QList<QString>{"通知しない", "やや厳しい以上", "厳しい以上", "非常に厳しい以上"}));
    // Only "0" to "3" read back as themselves; empty, out-of-range, padded ("2 ") and non-numeric
    // texts all read as 2.
    const QStringList texts{"0", "1", "2", "3", "", "4", "-1", "2 ", "x"};
    QStringList read;
    for (const QString &text : texts)
        read << alertThresholdText(alertThresholdFromText(text));
    QCOMPARE(read.join(u','), QStringLiteral("0,1,2,3,2,2,2,2,2"));
    // The three horizon words, concatenated in enum order Now, Today, Tomorrow.
    QCOMPARE(horizonText(Horizon::Now) + horizonText(Horizon::Today) +
                 horizonText(Horizon::Tomorrow),
             QStringLiteral("現在本日明日"));
}

void TestSupplyAlert::sequences_data() {
    // Each row is one run of refreshes sharing a single AlertState, carried from step to step by
    // sequences().
    QTest::addColumn<QList<Step>>("steps");
    const QString tight = QStringLiteral("需給警告：厳しい（明日）");
    const QString veryTight = QStringLiteral("!需給警告：非常に厳しい（明日）");
    const QString watch = QStringLiteral("需給警告：注意報の水準（明日）");
    const QString warning = QStringLiteral("!需給警告：警報の水準（明日）");
    const QString eased = QStringLiteral("需給警告の解除（明日）");

    // Under Tight, 92 is below the line; 95 announces 厳しい, 96 is the same level, 97 announces
    // 非常に厳しい, and neither 96 nor 99 afterwards says anything.
    QTest::newRow("rise, once per level") << QList<Step>{
        {Tight, 92, none, ""},        {Tight, 95, none, tight}, {Tight, 96, none, ""},
        {Tight, 97, none, veryTight}, {Tight, 96, none, ""},    {Tight, 99, none, ""},
    };
    // The usage line under Tight is 95: 94.5 and 94.01 leave the alert standing, 94 eases it, and
    // only after that does 95 announce again.
    QTest::newRow("usage hovering at the line eases 1 point below it") << QList<Step>{
        {Tight, 95, none, tight}, {Tight, 94.5, none, ""},  {Tight, 95, none, ""},
        {Tight, 94.01, none, ""}, {Tight, 94, none, eased}, {Tight, 94.5, none, ""},
        {Tight, 95, none, tight},
    };
    // Under Tight the reserve line is 5; 5.2 and 5.49 leave the watch standing and 5.5 eases it.
    QTest::newRow("reserve hovering at the line eases 0.5 point above it") << QList<Step>{
        {Tight, none, 4.9, watch}, {Tight, none, 5.2, ""},    {Tight, none, 4.95, ""},
        {Tight, none, 5.49, ""},   {Tight, none, 5.5, eased}, {Tight, none, 5.1, ""},
    };
    // The reserve's line under the other settings: 5 % for やや厳しい, 3 % for 非常に厳しい.
    QTest::newRow("reserve easing under やや厳しい以上") << QList<Step>{
        {Somewhat, none, 4.9, watch}, {Somewhat, none, 5.2, ""}, {Somewhat, none, 5.49, ""},
        {Somewhat, none, 5.5, eased}, {Somewhat, none, 5.0, ""},
    };
    // Under Very, 4.0 is level 2 and below the setting; 2.9 reaches level 3, and 3.2 and 3.49 wait
    // while 3.5 eases.
    QTest::newRow("reserve easing under 非常に厳しい以上") << QList<Step>{
        {Very, none, 4.0, ""},  {Very, none, 2.9, warning}, {Very, none, 3.2, ""},
        {Very, none, 3.49, ""}, {Very, none, 3.5, eased},   {Very, none, 4.5, ""},
    };
    // A worse level is announced; a return to level 2 and a second fall to 2.5 say nothing while
    // level 3 stands.
    QTest::newRow("worsening reserve") << QList<Step>{
        {Tight, none, 4.5, watch},
        {Tight, none, 2.9, warning},
        {Tight, none, 3.2, ""},
        {Tight, none, 2.5, ""},
    };
    // Usage 96 and reserve 4.0 are both level 2 and the reserve's word is used. Usage 90 or 93
    // with reserve 5.2 does not ease; 93 with 6.0 does.
    QTest::newRow("easing needs both values clear") << QList<Step>{
        {Tight, 96, 4.0, watch},
        {Tight, 90, 5.2, ""},
        {Tight, 93, 5.2, ""},
        {Tight, 93, 6.0, eased},
    };
    // Usage 98 is level 3 and outranks the reserve's level 2; reserve 2.0 joins at the same level
    // silently; at 97 with 2.0 both are level 3 and the reserve's word 警報の水準 is used.
    QTest::newRow("worst reason names the level, reserve wins a tie") << QList<Step>{
        {Tight, 98, 4.0, veryTight},
        {Tight, 98, 2.0, ""},
        {Tight, 80, 9.0, eased},
        {Tight, 97, 2.0, warning},
    };
    const auto Tomorrow = Horizon::Tomorrow;
    // Okinawa's 25.19 is clear and tokyo's warning is not eased on leaving; returning to tokyo
    // announces it again, as the state keeps only the last area.
    QTest::newRow("another area starts afresh, nothing eased for the area left") << QList<Step>{
        {Tight, none, 2.5, warning, 5, Tomorrow, "tokyo"},
        {Tight, none, 25.19, "", 5, Tomorrow, "okinawa"},
        {Tight, none, 25.19, "", 5, Tomorrow, "okinawa"},
        {Tight, none, 2.5, warning, 5, Tomorrow, "tokyo"},
        {Tight, none, 4.75, watch, 5, Tomorrow, "kyushu"},
        {Tight, none, 4.75, "", 5, Tomorrow, "kyushu"},
        {Tight, none, 6.0, eased, 5, Tomorrow, "kyushu"},
    };
    // Day 6 announces the same 96 again; on day 7 a clear 80 eases nothing.
    QTest::newRow("new day starts afresh") << QList<Step>{
        {Tight, 96, none, tight, 5},
        {Tight, 96, none, "", 5},
        {Tight, 96, none, tight, 6},
        {Tight, 80, none, "", 7}, // nothing announced today: nothing to ease
    };
    // Refreshes with neither value known keep the announcement, so 96 afterwards is silent and 80
    // still eases.
    QTest::newRow("unknown values change nothing") << QList<Step>{
        {Tight, 96, none, tight}, {Tight, none, none, ""},  {Tight, 96, none, ""},
        {Tight, none, none, ""},  {Tight, 80, none, eased},
    };
    // Raising the setting drops announcements now below it without an easing notice: 92 under
    // Tight, later 96 under Very.
    QTest::newRow("raised setting forgets silently") << QList<Step>{
        {Somewhat, 92, none, "需給警告：やや厳しい（明日）"},
        {Tight, 92, none, ""},
        {Tight, 85, none, ""}, // no easing of what the new setting would not have announced
        {Tight, 96, none, tight},
        {Very, 96, none, ""},
        {Very, 85, none, ""},
    };
    // 非常に厳しい still counts under Very; 96.5 does not ease it, 95 does.
    QTest::newRow("raised setting keeps what still counts") << QList<Step>{
        {Tight, 97, none, veryTight},
        {Very, 97, none, ""},
        {Very, 96.5, none, ""},
        {Very, 95, none, eased},
    };
    // Under Very, 96 is below the line; lowering to Tight announces it; lowering to Somewhat adds
    // nothing as 厳しい is already announced; 91 does not ease, 88 does.
    QTest::newRow("lowered setting announces what it now reaches") << QList<Step>{
        {Very, 96, none, ""},     {Tight, 96, none, tight},    {Somewhat, 96, none, ""},
        {Somewhat, 91, none, ""}, {Somewhat, 88, none, eased},
    };
    // Off announces nothing and keeps nothing, so 99 under Tight is announced again afterwards.
    QTest::newRow("off") << QList<Step>{
        {Off, 99, 1.0, ""},  {Tight, 99, none, veryTight}, {Off, 99, none, ""},
        {Off, 80, none, ""}, {Tight, 99, none, veryTight},
    };
}

// Each decision's state feeds the next refresh; the state must also record the step's day, setting
// and area.
void TestSupplyAlert::sequences() {
    QFETCH(QList<Step>, steps);
    AlertState state;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        std::array<HorizonReading, 3> readings;
        readings[std::size_t(step.horizon)] = reading(step.usage, step.reserve);
        const AlertDecision decision =
            decideAlerts(state, readings, step.threshold, QDate(2026, 2, step.day), step.area);
        // On a mismatch the message gives the 1-based step and what was announced.
        QVERIFY2(
            summaries(decision.notices) == step.expected,
            qPrintable(QStringLiteral("step %1: %2").arg(i + 1).arg(summaries(decision.notices))));
        QCOMPARE(decision.state.day, QDate(2026, 2, step.day));
        QCOMPARE(decision.state.threshold, step.threshold);
        QCOMPARE(decision.state.area, step.area);
        state = decision.state;
    }
}

// All three horizons are judged in one call: 95.5 now is level 2, 91 today is under Tight's line,
// tomorrow's reserve 2.5 is level 3; notices come in horizon order.
void TestSupplyAlert::independentHorizons() {
    std::array<HorizonReading, 3> readings{reading(95.5, none), reading(91, none),
                                           reading(none, 2.5)};
    AlertDecision decision = decideAlerts({}, readings, Tight, QDate(2026, 2, 5), kTokyo);
    QCOMPARE(summaries(decision.notices),
             QStringLiteral("需給警告：厳しい（現在） / !需給警告：警報の水準（明日）"));
    // The state text is the day, the announced level of each horizon (2 0 3), the setting's number
    // and the area.
    QCOMPARE(alertStateText(decision.state), QStringLiteral("2026-02-05 2 0 3 2 tokyo"));
    // Now falls to 93 and eases while Today rises to 96 and is announced, both in one decision.
    readings[0] = reading(93, none);
    readings[1] = reading(96, none);
    decision = decideAlerts(decision.state, readings, Tight, QDate(2026, 2, 5), kTokyo);
    QCOMPARE(summaries(decision.notices),
             QStringLiteral("需給警告の解除（現在） / 需給警告：厳しい（本日）"));
}

void TestSupplyAlert::noticeTexts_data() {
    // Index into the readings: 0 Now, 1 Today, 2 Tomorrow.
    QTest::addColumn<int>("horizon");
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("reserve");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("critical");
    // Usage 97 and reserve 2.81 are both level 3; the reserve's word wins, the two reason lines
    // are joined by "\r", and level 3 makes the notice critical.
    QTest::newRow("both reasons")
        << 2 << 97.0 << 2.81 << "需給警告：警報の水準（明日）"
        << "使用率 97%（17:00〜18:00）\r広域予備率 2.81%（17:30〜18:00・東京）" << true;
    // Usage 94 is under Tight's line, so the body leaves it out; the reserve is shown with two
    // decimals.
    QTest::newRow("only the reserve reached")
        << 1 << 94.0 << 4.2 << "需給警告：注意報の水準（本日）"
        << "広域予備率 4.20%（17:30〜18:00・東京）" << false;
    // Usage 97.4 at level 3 outranks reserve 4.0 at level 2; Today and Tomorrow print usage as a
    // whole percent.
    QTest::newRow("usage worse than reserve")
        << 2 << 97.4 << 4.0 << "需給警告：非常に厳しい（明日）"
        << "使用率 97%（17:00〜18:00）\r広域予備率 4.00%（17:30〜18:00・東京）" << true;
    // Now prints usage with two decimals; reserve 8.0 is clear, so only the usage line appears.
    QTest::newRow("the shown figure") << 0 << 96.234 << 8.0 << "需給警告：厳しい（現在）"
                                      << "使用率 96.23%（17:00〜18:00）" << false;
}

void TestSupplyAlert::noticeTexts() {
    QFETCH(int, horizon);
    QFETCH(double, usage);
    QFETCH(double, reserve);
    std::array<HorizonReading, 3> readings;
    readings[std::size_t(horizon)] = reading(usage, reserve);
    // From an empty state each row yields exactly one notice.
    const AlertDecision decision = decideAlerts({}, readings, Tight, QDate(2026, 2, 5), kTokyo);
    QCOMPARE(decision.notices.size(), 1);
    QTEST(decision.notices[0].summary, "summary");
    QTEST(decision.notices[0].body, "body");
    QTEST(decision.notices[0].critical, "critical");

    // Easing names the current values, every one that is known.
    readings[std::size_t(horizon)] = reading(85, 12.346);
    // 85 and 12.346 are clear of every line, so this decision eases the notice just made.
    const AlertDecision eased =
        decideAlerts(decision.state, readings, Tight, QDate(2026, 2, 5), kTokyo);
    QCOMPARE(eased.notices.size(), 1);
    const QString easedSummaries[] = {QStringLiteral("需給警告の解除（現在）"),
                                      QStringLiteral("需給警告の解除（本日）"),
                                      QStringLiteral("需給警告の解除（明日）")};
    QCOMPARE(eased.notices[0].summary, easedSummaries[horizon]);
    // Now keeps two decimals even for 85; the reserve 12.346 becomes 12.35.
    const QString usageLine = horizon == 0 ? QStringLiteral("使用率 85.00%（17:00〜18:00）")
                                           : QStringLiteral("使用率 85%（17:00〜18:00）");
    QCOMPARE(eased.notices[0].body,
             usageLine + QStringLiteral("\r広域予備率 12.35%（17:30〜18:00・東京）"));
    QVERIFY(!eased.notices[0].critical);
}

// Round-trips a state through its text, with an area containing a space.
void TestSupplyAlert::stateText() {
    AlertState state;
    state.day = QDate(2026, 7, 1);
    state.announced = {Severity::Tight, Severity::Stable, Severity::VeryTight};
    state.threshold = AlertThreshold::VeryTight;
    state.area = QStringLiteral("my area");
    const QString text = alertStateText(state);
    // Date, the Now, Today and Tomorrow levels, the setting's number, then the rest of the text as
    // the area.
    QCOMPARE(text, QStringLiteral("2026-07-01 2 0 3 3 my area"));
    const AlertState back = alertStateFromText(text);
    QCOMPARE(back.day, state.day);
    QVERIFY(back.announced == state.announced);
    QCOMPARE(back.threshold, state.threshold);
    QCOMPARE(back.area, QStringLiteral("my area"));

    // A state without its area (as written before states kept one) is not used.
    for (const QString &bad :
         {"", "garbage", "2026-13-01 0 0 0 2 tokyo", "2026-07-01 0 0 4 2 tokyo",
          "2026-07-01 0 0 0 tokyo", "2026-07-01 0 0 0 2", "2026-07-01 0 0 0 x tokyo"}) {
        // An invalid month, a level of 4, a missing or non-numeric setting and a missing area all
        // give the default state.
        const AlertState fresh = alertStateFromText(bad);
        QVERIFY2(!fresh.day.isValid(), qPrintable(bad));
        QVERIFY(fresh.announced ==
                (std::array{Severity::Stable, Severity::Stable, Severity::Stable}));
        QCOMPARE(fresh.threshold, kDefaultAlertThreshold);
        QCOMPARE(fresh.area, QString());
    }
}

// Tomorrow's usage 96 and reserve 4.5 are both level 2, giving one notice.
void TestSupplyAlert::stateSurvivesRestart() {
    std::array<HorizonReading, 3> readings;
    readings[2] = reading(96, 4.5);
    const AlertDecision first = decideAlerts({}, readings, Tight, QDate(2026, 2, 5), kTokyo);
    QCOMPARE(first.notices.size(), 1);
    // The stored text brings the announcement back, so the same refresh after a restart stays
    // silent.
    const AlertState restored = alertStateFromText(alertStateText(first.state));
    QVERIFY(decideAlerts(restored, readings, Tight, QDate(2026, 2, 5), kTokyo).notices.isEmpty());
    // Kept for another area, it announces the new area's levels afresh.
    QCOMPARE(summaries(decideAlerts(restored, readings, Tight, QDate(2026, 2, 5),
                                    QStringLiteral("kyushu"))
                           .notices),
             QStringLiteral("需給警告：注意報の水準（明日）"));
}

// Expected lines are text|severity|word; a day line takes the worse of its usage and the file's
// reserve.
void TestSupplyAlert::panel_data() {
    QTest::addColumn<DemandOutlook>("outlook");
    QTest::addColumn<bool>("withReserve");
    QTest::addColumn<QString>("lines");

    DemandOutlook full;
    // Today's 89 with reserve 13 is 安定的; tomorrow's 91 is やや厳しい.
    full.today.usagePeak = peak(89, 13, QStringLiteral("2:00〜3:00"));
    full.tomorrow.usagePeak = peak(91, 9, QStringLiteral("19:00〜20:00"));
    // The wide-area line takes each day's lowest counted half-hour, 7.80 today (the ended 1.0 is
    // skipped) and 2.81 tomorrow, and the worse, level 3, sets its word.
    QTest::newRow("everything known")
        << full << true
        << "本日：使用率ピーク 89%（2:00〜3:00）予備率 13%（安定的）|0|安定的\n"
           "明日：使用率ピーク 91%（19:00〜20:00）予備率 9%（やや厳しい）|1|やや厳しい\n"
           "広域予備率：本日最小 7.80%（16:30〜17:00）明日最小 "
           "2.81%（17:30〜18:00）警報の水準|3|警報の水準";

    DemandOutlook partial;
    partial.today.usagePeak = peak(92, none, QStringLiteral("3:00〜4:00"));
    // Without a file reserve the 予備率 part is dropped; without a download the third line is
    // unknown.
    QTest::newRow("no reserve column, tomorrow not published, no download")
        << partial << false
        << "本日：使用率ピーク 92%（3:00〜4:00）（やや厳しい）|1|やや厳しい\n"
           "明日：まだ発表されていません|-|不明\n"
           "広域予備率：取得できません|-|不明";

    DemandOutlook tightReserve;
    tightReserve.today.usagePeak = peak(89, 4, QStringLiteral("17:00〜18:00"));
    // Usage 89 alone is 安定的; the file's reserve of 4 lifts the line to 厳しい.
    QTest::newRow("the file's reserve sets the line's level")
        << tightReserve << false
        << "本日：使用率ピーク 89%（17:00〜18:00）予備率 4%（厳しい）|2|厳しい\n"
           "明日：まだ発表されていません|-|不明\n"
           "広域予備率：取得できません|-|不明";
    DemandOutlook noBand;
    // An empty band drops its brackets.
    noBand.today.usagePeak = peak(93, 6, QString());
    QTest::newRow("no band") << noBand << false
                             << "本日：使用率ピーク 93% 予備率 6%（やや厳しい）|1|やや厳しい\n"
                                "明日：まだ発表されていません|-|不明\n"
                                "広域予備率：取得できません|-|不明";
    DemandOutlook otherDay;
    // A file of another day shows only its date on both day lines; the download still gives the
    // wide-area line, where 7.80 and 9.00 are both clear.
    otherDay.otherDay = QDate(2026, 2, 3);
    QTest::newRow("a file of another day") << otherDay << true
                                           << "本日：（2月3日のデータ）|-|不明\n"
                                              "明日：（2月3日のデータ）|-|不明\n"
                                              "広域予備率：本日最小 7.80%（16:30〜17:00）明日最小 "
                                              "9.00%（17:30〜18:00）安定的|0|安定的";
    QTest::newRow("nothing published") << DemandOutlook{} << false
                                       << "本日：まだ発表されていません|-|不明\n"
                                          "明日：まだ発表されていません|-|不明\n"
                                          "広域予備率：取得できません|-|不明";
}

void TestSupplyAlert::panel() {
    QFETCH(DemandOutlook, outlook);
    QFETCH(bool, withReserve);
    // Index i is the half-hour starting at i×30 minutes, so 33 is 16:30〜17:00 and 35 is
    // 17:30〜18:00.
    std::optional<AreaReserve> reserve;
    if (withReserve) {
        reserve = AreaReserve{};
        reserve->today[10] = 1.0; // ended before 16:10: no longer counts
        reserve->today[33] = 7.8;
        reserve->today[40] = 9.0;
        // The other-day row pairs its file with a clear 9.0 tomorrow, as its expected line shows.
        reserve->tomorrow[35] = outlook.otherDay.isValid() ? 9.0 : 2.81;
    }
    // The area name goes into the heading and the operator's name into the footnote.
    const OutlookPanel panel =
        outlookPanel(QStringLiteral("東京エリア"), QStringLiteral("東京電力パワーグリッド"),
                     outlook, reserve, kAfternoon);
    QCOMPARE(panel.heading, QStringLiteral("【需給の見通し（東京エリア）】"));
    QStringList lines;
    for (const OutlookLine &line : panel.lines)
        lines << line.text + u'|' + severityName(line.severity) + u'|' + line.levelText;
    QTEST(lines.join(u'\n'), "lines");
    QCOMPARE(panel.footnote, QStringLiteral("※需給の見通しは東京電力パワーグリッドと"
                                            "電力広域的運営推進機関の発表によります。"));
}

void TestSupplyAlert::readingsOfARefresh() {
    DemandOutlook outlook;
    outlook.today.usagePeak = peak(89, 13, QStringLiteral("2:00〜3:00"));
    outlook.tomorrow.usagePeak = peak(96, 4, QStringLiteral("19:00〜20:00"));
    AreaReserve reserve;
    reserve.today[10] = 1.0;
    reserve.today[32] = 7.8; // 16:00 to 16:30: not yet ended at 16:10
    reserve.tomorrow[35] = 2.81;
    // Now takes the current usage and band and no reserve; Today takes the file's peak and the
    // lowest half-hour not yet ended (7.8, not the ended 1.0); Tomorrow its peak and 2.81.
    const std::array<HorizonReading, 3> readings =
        horizonReadings(96.23, QStringLiteral("15:00〜16:00"), outlook, reserve,
                        QStringLiteral("東京"), kAfternoon);
    QStringList lines;
    for (int h = 0; h < 3; ++h)
        lines << usageReasonLine(readings[std::size_t(h)], Horizon(h)) + u'|' +
                     reserveReasonLine(readings[std::size_t(h)]);
    QCOMPARE(lines.join(u'\n'), QStringLiteral("使用率 96.23%（15:00〜16:00）|\n"
                                               "使用率 89%（2:00〜3:00）|"
                                               "広域予備率 7.80%（16:00〜16:30・東京）\n"
                                               "使用率 96%（19:00〜20:00）|"
                                               "広域予備率 2.81%（17:30〜18:00・東京）"));

    // With nothing known, every horizon lacks both values.
    const std::array<HorizonReading, 3> unknown =
        horizonReadings(std::nullopt, QStringLiteral("15:00〜16:00"), DemandOutlook{}, std::nullopt,
                        QStringLiteral("東京"), kAfternoon);
    for (const HorizonReading &r : unknown)
        QVERIFY(!r.usage && !r.reserve);
}

// Runs the tests under a core application, without widgets.
QTEST_GUILESS_MAIN(TestSupplyAlert)
#include "tst_supply_alert.moc"
