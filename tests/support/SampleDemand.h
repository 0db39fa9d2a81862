#pragma once

#include "demand/ReserveMargin.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace kapparo::test {

// A realistic day's demand file in the 2011 layout, Shift_JIS with CR LF, whose latest hourly
// row is the last complete hour before `now` and whose latest five-minute row is the last five
// minutes. `jitter` (0 for none) shifts the figures a little, so repeated requests move. A tight
// tomorrow expects 97 % of tomorrow's supply.
QByteArray sampleDemandFile(const QDateTime &now, int capacity = 5200, int jitter = 0,
                            bool tightTomorrow = false);

// A realistic day's file in today's layout (the operators' common one), Shift_JIS with CR LF, for
// the day of `japanNow` on Japan's clock: hours up to the last complete one and five-minute figures
// up to the last five minutes are published, later rows are empty. A `japanNow` after the day's
// end gives the whole day. `peak` is the day's peak supply; each hour has its own supply, and
// the usage column is the hour's actual over it, rounded down. Today's outlook blocks (demand
// peak, usage peak, highest usage so far) follow the day's figures; tomorrow's blocks are filled
// from 18:00 of the day on (empty before, as the operators publish them), and a tight tomorrow
// peaks at 97 % usage from 17:00 to 18:00.
QByteArray sampleTodayFile(QDate day, const QDateTime &japanNow, int peak = 5200, int jitter = 0,
                           bool tightTomorrow = false);

// The cross-regional organisation's download of the wide-area reserve margins for `from` and the
// day after: UTF-8 with a byte-order mark, CR LF, every field quoted, one row per area and half
// hour (48 a day, 時刻 the end of the half hour), the areas of one block repeating the block's
// figures. Margins run from about 20 % at night to about 8 % late in the afternoon; a tight
// tomorrow drops the 東京 block (東北, 東京) to 2.81 % from 17:30 to 18:00. `stamp` is line 1.
QByteArray sampleReserveDownload(QDate from, const QDateTime &stamp, bool tightTomorrow = false);
// A day-ahead price file as the exchange writes it (CP932, CR LF): yesterday, today and tomorrow,
// every area at 12.00 円/kWh or more in the evening, 0.01 to 3.00 around midday (a cheap midday:
// 0.01 from 10:00 to 13:00 in Tokyo).
QByteArray samplePriceFile(QDate today);

// The margins of one area of that download ("東京"), as its reader gives them.
AreaReserve sampleAreaReserve(const QString &area, bool tightTomorrow = false);

// The rows of a whole day's table in the 2011 layout, for a small file written for a case: the
// given rows (fields "date,H:MM,..." ) where their time is, and for every other hour (hourly: 24
// rows "date,H:00,0,0") or five minutes (288 rows "date,H:MM,") a row without a figure, as the
// real file lists the hours to come.
QStringList wholeHours2011(const QString &date, const QStringList &given = {});
QStringList wholeFiveMinutes2011(const QString &date, const QStringList &given = {});

} // namespace kapparo::test
