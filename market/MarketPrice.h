#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>
#include <span>

namespace kapparo {

struct Endpoints;

// One area's day-ahead price (円/kWh) per half hour: index i is the half hour from i*30 min to
// (i+1)*30 min of the day (the exchange's 時刻コード i+1). Unset where the file leaves it empty.
using HalfHourPrices = std::array<std::optional<double>, 48>;

// Area name as the price columns write it (北海道 … 九州) -> the day's half hours. A map: it holds
// just the nine areas, where a hash would set aside room for 48 days' worth of 768-byte entries.
using AreaPrices = QMap<QString, HalfHourPrices>;

// The days of a yearly price file that were asked for, each with all 48 half hours.
struct PriceFile {
    QHash<QDate, AreaPrices> days;
};

// Reads the exchange's yearly file of day-ahead results, keeping only the days from `first` to
// `last`. Columns by name (受渡日, 時刻コード, エリアプライス<area>(円/kWh)); strict UTF-8 (a
// byte-order mark allowed) when the header decodes as such, else CP932; CR LF or LF. Nothing for
// a text that is no such file (empty, an HTML page, a header without those columns) or that is cut
// (no final line end, or a day of the asked range with fewer than 48 half hours that is not the
// file's last day). The file's last day, when it lacks half hours, is left out (not yet whole).
// The lines are read from the end, so a year's file costs no more than the days asked for.
std::optional<PriceFile> readPriceFile(const QByteArray &bytes, QDate first, QDate last);

// What the application shows of the market: today's and (once published) tomorrow's prices.
struct MarketPrices {
    QDate today; // Japan's day the prices are for
    AreaPrices todayPrices;
    AreaPrices tomorrowPrices; // empty until tomorrow's 48 half hours are in
    bool hasTomorrow() const { return !tomorrowPrices.isEmpty(); }
};

// Today's and tomorrow's prices out of the file of today's fiscal year and, when tomorrow falls in
// the next one (March 31), the next year's file. Nothing when today's file lacks today.
std::optional<MarketPrices> marketPricesOf(const std::optional<PriceFile> &todayFile,
                                           const std::optional<PriceFile> &tomorrowFile,
                                           QDate japanToday);
// The same from the downloads' bytes.
std::optional<MarketPrices> readMarketPrices(const QByteArray &todayFileBytes,
                                             const QByteArray &tomorrowFileBytes, QDate japanToday);

// The prices as seen on another day: yesterday's reading becomes today's when its tomorrow is
// now today (tomorrow then unknown); prices of any other day are gone. Nothing stale passes for
// current.
std::optional<MarketPrices> pricesOfDay(const std::optional<MarketPrices> &prices,
                                        QDate japanToday);

// The fiscal year of a day: April 1 to March 31, named by the year it starts in.
int fiscalYear(QDate day);

// The shipped address of the yearly file, {FY} where the fiscal year goes, and the header the
// exchange wants (without it the reply is empty).
inline const QString kPriceAddress = QStringLiteral(
    "https://www.jepx.jp/js/csv_read.php?dir=spot_summary&file=spot_summary_{FY}.csv");
inline const QByteArray kPriceReferer = "https://www.jepx.jp/electricpower/market-data/spot/";
// A year's file is about 2.3 MB: a larger body is taken as a failed download.
inline constexpr qint64 kMaxPriceBytes = 8 * 1024 * 1024;
inline constexpr int kPriceDeadlineMs = 15000;

// The "price" text of the areas' table JSON when it is an http(s) address with {FY}, otherwise
// kPriceAddress.
QString priceAddressFromJson(const QByteArray &json);
// The preferences folder's table's address when the folder holds a table the area reader accepts
// with a valid "price" text, otherwise the shipped one.
QString loadPriceAddress(const QString &prefFolder);
// The file of a fiscal year; a build's price base URL replaces scheme, host and port.
QUrl priceFileUrl(const QString &address, int fiscalYear, const Endpoints &endpoints);

// The name the price columns give an area of the areas' table ("" for Okinawa and unknown keys:
// the market has no price there).
QString priceAreaName(const QString &areaKey);

// A run of contiguous half hours at one price.
struct PriceBand {
    double price = 0;
    int first = 0; // half-hour indexes, inclusive
    int last = 0;
};
// The lowest / highest price of the day and the contiguous half hours at it (the earliest run
// when there are several). Nothing for a day without any price.
std::optional<PriceBand> cheapestBand(const HalfHourPrices &prices);
std::optional<PriceBand> dearestBand(const HalfHourPrices &prices);

// The contiguous three hours (six half hours, all priced) with the lowest mean, the earliest on a
// tie.
struct PriceWindow {
    int first = 0; // half-hour index of the start
    double mean = 0;
};
std::optional<PriceWindow> cheapestThreeHours(const HalfHourPrices &prices);
// The same for a run of `halfHours` half hours among prices[from…] (any number of half hours in
// a row, today's followed by tomorrow's); first counts from the start of `prices`.
std::optional<PriceWindow> cheapestWindow(std::span<const std::optional<double>> prices,
                                          int halfHours, int from = 0);

// "21.00円" (shown as it is: negative and large prices too).
QString priceText(double price);
// "9:30〜13:00" for half-hour indexes first..last inclusive.
QString bandText(int first, int last);

// The panel's line for an area at a moment of Japan's clock:
// "市場価格：現在 21.00円（16:30〜17:00）明日 最安
// 0.01円（9:30〜13:00）最高 50.00円（20:00〜20:30）", "…明日 まだ発表されていません",
// "市場価格：沖縄エリアにはありません" (no market there), "市場価格：取得できません" (no prices of
// today).
QString priceLine(const std::optional<MarketPrices> &prices, const QString &areaKey,
                  const QString &areaLabel, const QDateTime &japanNow);
// The same line's shape for any day of prices per half hour, at the half hour `index`, under its
// heading ("市場価格：", "あなたの単価：").
QString dayPriceLine(const QString &heading, const HalfHourPrices &today,
                     const HalfHourPrices *tomorrow, int index);
// The texts below take the prices as of today (pricesOfDay); priceLine and currentPriceCell
// adjust them to japanNow's day themselves.
// "明日いちばん安い3時間：9:30〜12:30（平均 0.01円）"; "" without tomorrow's prices.
QString cheapestHoursLine(const std::optional<MarketPrices> &prices, const QString &areaKey);

// The notification when tomorrow's prices first arrive; nothing without them or for Okinawa.
struct PriceNotice {
    QString summary; // "明日の市場価格（東京エリア）"
    QString body; // "最安 …（…）最高 …（…）" CR "いちばん安い3時間：9:30〜12:30"
};
// With the user's own prices of tomorrow (paidTomorrow), their range follows as the second line:
// "あなたの単価：最安 19.47円（9:30〜13:00）最高 78.53円（20:00〜20:30）"; a day of one price (a
// flat plan) has no range to tell.
std::optional<PriceNotice> tomorrowPriceNotice(const std::optional<MarketPrices> &prices,
                                               const QString &areaKey, const QString &areaLabel,
                                               const HalfHourPrices *paidTomorrow = nullptr);

// The overview's columns: the current price ("21.00円") and tomorrow's cheapest band
// ("0.01円 9:30〜13:00"); "なし" where the market has no price, "" where none is known.
QString currentPriceCell(const std::optional<MarketPrices> &prices, const QString &areaKey,
                         const QDateTime &japanNow);
QString cheapestBandCell(const std::optional<MarketPrices> &prices, const QString &areaKey);

} // namespace kapparo
