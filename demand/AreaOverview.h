#pragma once

#include "core/Areas.h"
#include "demand/DemandChart.h"
#include "demand/DemandReading.h"
#include "demand/ReserveMargin.h"
#include "demand/SupplyAlert.h"
#include "generation/GenerationMix.h"
#include "market/MarketPrice.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kapparo {

// The window 「全国の電力需給」: one row per area, north to south.

// One cell: its text, the level that colours it (none: not coloured) and its tooltip.
struct OverviewCell {
    QString text;
    std::optional<Severity> level;
    QString toolTip;
};

// What a row shows while its area's file has not answered yet.
inline const QString kOverviewWaiting = QStringLiteral("取得中…");
inline const QString kOverviewUnavailable = QStringLiteral("取得できません");
inline const QString kOverviewUnpublished = QStringLiteral("まだ発表されていません");

// What a figure's cell shows where it has no figure: the reason goes to its tooltip.
inline const QString kOverviewNoFigure = QStringLiteral("—");

// A cell as the table draws it: 「取得できません」 and 「まだ発表されていません」 are too long for
// a narrow column (they would break mid-word) and become 「—」 with the reason as the tooltip; a
// figure, 「取得中…」 and any other text stay as they are.
OverviewCell overviewTableCell(const OverviewCell &cell);

struct OverviewRow {
    QString key;
    QString label;         // 「東京エリア」
    OverviewCell figure;   // 「86.99%（14:00〜15:00）」 as the main window shows the figure
    OverviewCell today;    // 「89%（17:00〜18:00）」, today's usage-peak forecast
    OverviewCell tomorrow; // likewise, or 「まだ発表されていません」
    OverviewCell reserveToday;    // 「7.80%（16:30〜17:00）」: the lowest of today's remaining
    OverviewCell reserveTomorrow; // half hours, and of tomorrow's
    QString sun;                  // 「42%（11:30）」, the latest solar share; "" without one
    OverviewCell co2; // 「174g」 of the latest half hour, 「174g」「制御中」 on two lines while
                      // curtailing (green)
    QString price;            // 「21.00円」, the current half hour's market price
    QString cheapestTomorrow; // 「0.01円 9:30〜13:00」, tomorrow's cheapest band
    QString stamp;            // the file's stamp, 「2026/2/5 15:40」
    QString note; // 「取得できません」, the stale notice, 「まだ発表されていません」
    bool monitored = false;
    // The worst level of the row's cells (none when no cell has one), and its lowest margin.
    std::optional<Severity> level;
    std::optional<double> lowestReserve;
    // The horizon of the worst level (the first one on a tie) and what it says, for the heading.
    std::optional<Horizon> worstHorizon;
    HorizonReading worstReading;
    bool failed = false; // the area's file or the reserve download could not be had
};

// The areas of the overview in the table's order (the table lists them north to south); the
// 2011 area is the same grid as 東京 and is left out.
AreaTable overviewAreas(const AreaTable &table);

// The market prices the overview knows: pricesAwaited while a download that may bring them runs.
struct OverviewPrices {
    std::optional<MarketPrices> prices;
    bool awaited = false;
};

// One area's row from its reading (nullopt: not answered yet), the wide-area reserve download
// (nullopt: failed), the market prices and Japan's clock. mode is the tepcomode slot: the figure
// is the one the main window shows in that mode. A failed reading says 「取得できません」; a file
// without a published row 「まだ発表されていません」; a stale file the main window's note on it.
// The reserve comes from the download whatever the file did. The price columns say 「なし」 where
// the market has no price, 「取得中…」 / 「取得できません」 without prices of today, and tomorrow's
// 「まだ発表されていません」 until it is in.
OverviewRow overviewRow(const Area &area, const std::optional<DemandReading> &reading,
                        const std::optional<ReserveTable> &reserve, const OverviewPrices &prices,
                        const QString &mode, const QDateTime &japanNow);

// The CO2 column's cell of an area's generation mix: the latest half hour's g/kWh (nothing when
// none is known or it is more than three hours old), with 「制御中」 in a good time's level while
// the sun or the wind is curtailed.
OverviewCell overviewCo2Cell(const std::optional<GenerationMix> &mix, const QDateTime &japanNow);

// The row that stands out as the tightest: the worst level, then the lowest margin, then the first
// one north; none when no row has a level.
std::optional<int> tightestRow(const QList<OverviewRow> &rows);

// The line above the rows. It names the tightest row only at 厳しい or worse, with the level and
// the figures of that row's worst horizon: 「最も厳しいエリア：九州エリア（明日 警報の水準・
// 広域予備率 2.90%）」. Otherwise 「取得できないエリアがあります」 when a row could not be had,
// 「厳しいエリアはありません」 when one is やや厳しい, 「全エリア安定的」 when every row is known
// and stable, and "" while a row is still awaited.
QString tightestText(const QList<OverviewRow> &rows);

// The reserve plot with one line per area the download lists (named by the download, 「東京」),
// in the areas' order, for today and tomorrow; a note when there is none.
ReservePlot areasReservePlot(const std::optional<ReserveTable> &reserve, const AreaTable &areas,
                             const QDateTime &japanNow);

} // namespace kapparo
