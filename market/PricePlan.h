#pragma once

#include "market/MarketPrice.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kapparo {

// One band of a time-of-use plan: the half hours from `first` up to (not including) `end`, past
// midnight where end <= first, at one price (円/kWh, tax included).
struct TariffBand {
    int first = 0; // half-hour index, 0 (0:00) to 47 (23:30)
    int end = 0;   // half-hour index the band ends at, 0 to 48
    double yen = 0;
    bool covers(int index) const;
};

// The household's own plan, as the user describes it; never guessed.
struct PricePlan {
    enum class Kind { None, Market, TimeOfUse, Flat };
    Kind kind = Kind::None;
    // 市場連動型: ⌊(area price ÷ (1 − loss) + adder) × (1 + tax)⌋ to 0.01 円, plus the per-kWh
    // charges that already include the tax.
    double lossPercent = 0;     // 損失率 (%)
    double adderYen = 0;        // 加算額 (円/kWh, before tax)
    double taxPercent = 10;     // 消費税率 (%)
    double otherYen = 0;        // その他の従量料金 (円/kWh, tax included)
    double surchargeYen = 4.18; // 再エネ賦課金 (円/kWh)
    QList<TariffBand> bands;    // 時間帯別: up to six, covering the day once
    double flatYen = 0;         // 定額 (円/kWh, tax included)

    bool isSet() const { return kind != Kind::None; }
};

inline constexpr int kMaxTariffBands = 6;

// What the user pays for a half hour at `areaPrice` (the exchange's price of that half hour;
// unused by a time-of-use or flat plan): nothing without a plan, or for a market-linked plan
// without the area price.
std::optional<double> paidPrice(const PricePlan &plan, std::optional<double> areaPrice, int index);
// The same for a day's 48 half hours.
HalfHourPrices paidDay(const PricePlan &plan, const HalfHourPrices &areaDay);

// Today's and tomorrow's paid prices of an area as of japanToday: a market-linked plan needs the
// area's prices (nothing where the market has none, or today's are not known; tomorrow only once
// published); a time-of-use or flat plan is known for both days anywhere.
struct PaidPrices {
    HalfHourPrices today;
    std::optional<HalfHourPrices> tomorrow;
};
std::optional<PaidPrices> paidPrices(const PricePlan &plan,
                                     const std::optional<MarketPrices> &prices,
                                     const QString &areaKey, QDate japanToday);

// The plan's settings text of its bands, "1:00-6:00=28.85;6:00-1:00=35.76", and back. A text that
// is cut or malformed reads as nothing; bands that overlap or leave a gap are read as they are
// and refused by planError.
QString bandsText(const QList<TariffBand> &bands);
std::optional<QList<TariffBand>> readBands(const QString &text);

// Why the plan cannot be used, naming the field ("損失率は0〜30%で入力して下さい。"); "" when it
// can.
QString planError(const PricePlan &plan);

// The plan out of Kapparo's own settings (`setting` gives a tag's value, "" when missing): no
// plan where <plan> is missing or empty. A value that does not read or makes no sense leaves no
// plan, with the reason in `error`, so that a hand-edited file never gives a wrong price.
struct PlanReading {
    PricePlan plan;
    QString error;
};
PlanReading readPlan(const std::function<QString(const QString &)> &setting);
// The same out of the own settings of a preferences folder.
PlanReading readPlan(const QString &prefFolder);
// The kind as the settings and the status document name it: "market", "tou", "flat"; "" for none.
QString planKindText(PricePlan::Kind kind);
// The plan as the settings keep it, tag by tag (an empty value removes nothing: "" is no plan).
QList<std::pair<QString, QString>> planSettings(const PricePlan &plan);

// The panel's line of the user's price at a moment of Japan's clock:
// "あなたの単価：現在 31.27円（16:30〜17:00）明日
// 最安 19.47円（9:30〜13:00）最高 78.53円（20:00〜20:30）",
// "あなたの単価：現在 35.76円（6:00〜1:00）次は 1:00から 28.85円" (time of use),
// "あなたの単価：31.00円（定額）", "あなたの単価：取得できません" (no area price today),
// "あなたの単価：沖縄エリアには市場価格がありません"; "" without a plan.
QString planLine(const PricePlan &plan, const std::optional<MarketPrices> &prices,
                 const QString &areaKey, const QString &areaLabel, const QDateTime &japanNow);
// Its tooltip: tomorrow's cheapest three hours by the user's price, and how the price is made with
// the user's figures.
QString planToolTip(const PricePlan &plan, const std::optional<MarketPrices> &prices,
                    const QString &areaKey, const QDateTime &japanNow);

} // namespace kapparo
