#pragma once

#include "demand/DemandOutlook.h"
#include "demand/ReserveMargin.h"
#include "demand/SolarShare.h"
#include "generation/GenerationMix.h"
#include "market/MarketPrice.h"
#include "market/PricePlan.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>

namespace kapparo {

// What the main window shows at one moment, as plain values: the status document is made of these
// alone, so the window, the JSON, the D-Bus properties and `--status` never disagree.
struct StatusInput {
    QString areaKey;   // "tokyo"
    QString areaLabel; // "東京エリア"
    QDateTime japanNow;
    // The file's own stamp as it writes it ("2026/2/5", "15:40"); empty when none was read.
    QString stampDate, stampTime;
    // The file's stamp is more than two hours old: the window's
    // 「データは…から更新されていません。」
    bool stale = false;
    // The demand file could not be downloaded or read: no figure because none came, not because
    // none is published.
    bool demandFailed = false;
    std::optional<double> usagePercent; // the figure shown; none while none is shown
    QString usageTime;                  // "13:00〜14:00", "15:40の速報値"
    std::optional<qint32> demand;       // the figure's demand, 万kW
    std::optional<qint32> supply;       // the capacity it is taken over, 万kW
    DemandOutlook outlook;              // as seen on Japan's day
    std::optional<AreaReserve> reserve;
    std::optional<MarketPrices> prices; // as seen on Japan's day
    std::optional<SolarShare> solar;    // the latest row's share
    QDate solarDay;                     // the day of the file the share is of
    std::optional<MixStatus> mix;       // the generation mix's latest published half hour
    QString mixLine;                    // the window's line of it, "" where it has none
    QString curtailmentLine; // the window's 「再エネ出力制御：…」, "" when none
    PricePlan plan;          // the household's own plan; none by default
};

// The status document of `kapparo --status --json`, version 1. Keys are snake_case and stable;
// `version` grows only with an incompatible change. A figure that is not known is null.
class StatusDocument {
public:
    static constexpr int kVersion = 1;

    StatusDocument() = default;
    explicit StatusDocument(QJsonObject json, QStringList lines)
        : m_json(std::move(json)), m_lines(std::move(lines)) {}

    const QJsonObject &json() const { return m_json; }
    // One line of UTF-8 JSON with a final newline.
    QByteArray toJson() const;
    // The short summary of `kapparo --status`, one line per item, each ending with a newline.
    QString toText() const;

    // What the D-Bus properties give.
    QString area() const;
    double usagePercent() const; // NaN when none is known
    QString updated() const;     // ISO 8601, "" when none
    QString alertLevel() const;  // none, advisory, warning
    QString alertText() const;
    double priceNow() const;     // NaN when none
    double planPriceNow() const; // the user's price now: NaN without a plan or a price
    int co2Intensity() const;    // g/kWh, -1 when none

private:
    QJsonObject m_json;
    QStringList m_lines;
};

StatusDocument statusDocument(const StatusInput &input);

// A moment of Japan's clock written ISO 8601 with +09:00: "2026-04-19T09:30:00+09:00".
QString japanIsoText(QDate day, int minutesOfDay);

} // namespace kapparo
