#pragma once

#include "core/Endpoints.h"
#include "core/HalfHour.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace kapparo {

// The wide-area reserve margins (広域予備率) of one area for one day, per half hour: index i is
// the half hour from i*30 min to (i+1)*30 min of the day (the download's 時刻 is the end of the
// half hour, "00:30" ... "24:00").
using HalfHourMargins = std::array<std::optional<double>, 48>;

// What one download of the cross-regional organisation's reserve file gave.
struct ReserveTable {
    QString stamp; // line 1 without " UPDATE" ("2022/08/02 10:05"), "" when missing
    // Area name as the file writes it (北海道, 東北, 東京, 中部, 北陸, 関西, 中国, 四国, 九州,
    // 沖縄)
    // -> day -> margins. An area has a day or two: a map holds just those (a hash of a day's
    // 768-byte margins sets aside room for dozens).
    QHash<QString, QMap<QDate, HalfHourMargins>> margins;
};

// Reads the download: UTF-8 with or without a byte-order mark, CR LF or LF, fields quoted or
// not, columns found by their names (対象年月日, 時刻, エリア名 or エリア, 広域予備率(%);
// ブロックNo or ブロックNo. where present). Nothing for a text that is no such table (an HTML page,
// an empty reply, a table without those columns or without a single row).
// - dates "2022/08/02" or "2022/8/2"; 時刻 the end of a half hour ("00:30" … "24:00"); a row with
//   another date, time or an empty area is skipped; an area written "東京エリア" is "東京";
// - a row whose margin is empty or no number lists its area and day but leaves the half hour
//   unset.
std::optional<ReserveTable> readReserveDownload(const QByteArray &bytes);

// The margins of one area for today and tomorrow on Japan's calendar. Nothing when the table does
// not list the area or has no row of today (another day's file is stale).
struct AreaReserve {
    HalfHourMargins today;
    HalfHourMargins tomorrow;
};
std::optional<AreaReserve> areaReserve(const ReserveTable &table, const QString &areaName,
                                       QDate japanToday);

// The lowest margin among the half hours from index `from` on (the first one wins a tie).
struct ReserveMinimum {
    double margin = 0;
    int index = 0;
};
std::optional<ReserveMinimum> lowestMargin(const HalfHourMargins &margins, int from = 0);

// The download is asked for every 30 minutes (DownloadSchedule: at once on a manual refresh, and on
// a new day of Japan's calendar, when the held one lacks the new tomorrow).
inline constexpr qint64 kReserveIntervalSecs = 30 * 60;
// The largest reply taken: two days of every area are under 100 KB; a larger one is no download
// of the table and is cut off as a failure.
inline constexpr qint64 kReserveMaxBytes = 4 * 1024 * 1024;

// The shipped address of the download, with {FROM} and {TO} where the dates go.
inline const QString kReserveAddress =
    QStringLiteral("https://web-kohyo.occto.or.jp/kks-web-public/download/downloadCsv"
                   "?jhSybt=02&tgtYmdFrom={FROM}&tgtYmdTo={TO}");

// The address kept as data beside the areas' table: the "reserve" text of the table's JSON, when
// it has one that is an http(s) address with both placeholders; otherwise kReserveAddress.
QString reserveAddressFromJson(const QByteArray &json);
// The preferences folder's table's address when the folder holds a table the area reader accepts
// (core/Areas.h) with a valid "reserve" text, otherwise the shipped one.
QString loadReserveAddress(const QString &prefFolder);

// The download for today and tomorrow: the dates written YYYY/MM/DD with the slashes sent as %2F;
// when the build sets a reserve base URL (endpoints.reserveBase) it replaces scheme, host and
// port, path and query stay.
QUrl reserveDownloadUrl(const QString &address, QDate japanToday, const Endpoints &endpoints);

} // namespace kapparo
