#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace kapparo::test {

// A realistic day's demand file in the 2011 layout, Shift_JIS with CR LF, whose latest hourly
// row is the last complete hour before `now` and whose latest five-minute row is the last five
// minutes. `jitter` (0 for none) shifts the figures a little, so repeated requests move.
QByteArray sampleDemandFile(const QDateTime &now, int capacity = 5200, int jitter = 0);

// A realistic day's file in today's layout (the operators' common one), Shift_JIS with CR LF, for
// the day of `japanNow` on Japan's clock: hours up to the last complete one and five-minute figures
// up to the last five minutes are published, later rows are empty. A `japanNow` after the day's
// end gives the whole day. `peak` is the day's peak supply; each hour has its own supply, and
// the usage column is the hour's actual over it, rounded down.
QByteArray sampleTodayFile(QDate day, const QDateTime &japanNow, int peak = 5200, int jitter = 0);

// The rows of a whole day's table in the 2011 layout, for a small file written for a case: the
// given rows (fields "date,H:MM,..." ) where their time is, and for every other hour (hourly: 24
// rows "date,H:00,0,0") or five minutes (288 rows "date,H:MM,") a row without a figure, as the
// real file lists the hours to come.
QStringList wholeHours2011(const QString &date, const QStringList &given = {});
QStringList wholeFiveMinutes2011(const QString &date, const QStringList &given = {});

} // namespace kapparo::test
