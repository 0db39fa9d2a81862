#pragma once

#include "market/MarketPrice.h"
#include "market/PricePlan.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kapparo {

// The user's lines: 「単価が〔X〕円以下になったら通知」, 「単価が〔Y〕円以上になったら通知」,
// 「CO2が〔Z〕g/kWh以下になったら通知」; each off (unset) by default.
struct ThresholdLines {
    std::optional<double> lowYen;
    std::optional<double> highYen;
    std::optional<double> co2Grams;
    bool any() const { return lowYen || highYen || co2Grams; }
};
enum class ThresholdLine { Low = 0, High = 1, Co2 = 2 };
// Once said, a line is said again only after the figure went back past it by this much.
inline constexpr double kPriceRearmYen = 1;
inline constexpr double kCo2RearmGrams = 20;

// What has been said of each line on one day of Japan's calendar for one area: kept in Kapparo's
// own settings, so that a restart repeats nothing already said that day.
struct ThresholdState {
    QString area;
    QDate day;
    struct Line {
        bool beyond = false; // said, and not yet back past the line by the margin
        int halfHour = -1;   // the half hour it was last said in
    };
    std::array<Line, 3> lines;
    bool tomorrowListed = false; // tomorrow's half hours under the low line were listed
};
QString thresholdStateText(const ThresholdState &state);    // "tokyo 2026-04-18 1:22 0:-1 0:-1 0"
ThresholdState thresholdStateFromText(const QString &text); // a fresh state for anything unreadable

// The states of every area the user looked at today, as kept in the settings: one state text per
// area, joined by ';'. What was said of an area stays said after a change of area and back.
// The area's state of `day` in the kept text; a fresh state for that area and day where none is.
ThresholdState areaThresholdState(const QString &kept, const QString &area, QDate day);
// The kept text with the area's state replaced by `state` (or added), and every state of another
// day than state's left out: a new day starts afresh for every area.
QString withAreaThresholdState(const QString &kept, const ThresholdState &state);

// What a refresh knows: the price of the current half hour (the user's where a plan is set, else
// the area's) and the latest half hour of the mix.
struct ThresholdReading {
    QString area;
    QString areaLabel; // "東京エリア"
    QDate day;         // Japan's day
    int halfHour = 0;  // the current half hour, for the price
    std::optional<double> priceYen;
    bool ownPrice = false; // the price is the user's (a plan is set): 単価, else 市場価格
    int co2HalfHour = -1;  // the mix's latest half hour
    std::optional<double> co2Grams;
    // Tomorrow's prices by the same measure, once published.
    std::optional<HalfHourPrices> tomorrow;
};

// The price half of a reading at a moment of Japan's clock: the current half hour's price and
// tomorrow's, the user's where a plan is set (ownPrice), else the area's; no price where neither
// is known; tomorrow's only where the market gives it (not for a time-of-use or flat plan, whose
// tomorrow is no news). The mix's half is left for the caller.
ThresholdReading priceThresholdReading(const PricePlan &plan,
                                       const std::optional<MarketPrices> &prices,
                                       const QString &areaKey, const QString &areaLabel,
                                       const QDateTime &japanNow);

struct ThresholdNotice {
    QString summary; // "単価のお知らせ（東京エリア）"
    QString body; // "単価 8.51円（11:00〜11:30）：設定した 10円 を下回りました"
};
struct ThresholdOutcome {
    QList<ThresholdNotice> notices;
    ThresholdState state;
};
// The lines as Kapparo's own settings of a preferences folder keep them: a figure that does not
// read leaves its line off.
ThresholdLines readThresholdLines(const QString &prefFolder);

// The rule: a line is said when the figure first reaches it, then not until the figure has gone
// back past it by the margin, and never twice in one half hour; a new day or another area starts
// from a fresh state. When tomorrow's prices come in, one notice lists tomorrow's half hours at or
// under the low line.
ThresholdOutcome checkThresholds(const ThresholdState &state, const ThresholdLines &lines,
                                 const ThresholdReading &reading);

// "9:30〜13:00、14:00〜15:00": the runs of half hours at or under `line`; "" for none.
QString halfHoursAtOrUnder(const HalfHourPrices &prices, double line);

} // namespace kapparo
