#pragma once

#include "core/Areas.h"
#include "core/Endpoints.h"
#include "history/HistoryDay.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace kapparo {

// How many days before today the record is filled from the operators' past files.
inline constexpr int kPastDays = 7;
// At most one download of past files in this many seconds.
inline constexpr int kPastDownloadGapSeconds = 60;

// Where an area keeps a past day: its own dated file (a file address with the day in it), or
// Tokyo's archive of the month (members "YYYYMMDD_power_usage.csv" in today's layout).
struct PastFile {
    QUrl url;
    QString member; // the archive's member for the day; "" for a dated file
};
// Nothing for an area that keeps no past files (a fixed file name, the 2011 file).
std::optional<PastFile> pastFile(const Area &area, QDate day, const Endpoints &endpoints);

inline const QString kTokyoArchiveAddress =
    QStringLiteral("https://www.tepco.co.jp/forecast/html/images/{YYYYMM}_power_usage.zip");

// Which past day to fetch next: the latest of the kPastDays days before Japan's today that is
// neither recorded nor refused today (a download that failed, a 404, a file of another day).
std::optional<QDate> nextPastDay(QDate japanToday, const QList<QDate> &recorded,
                                 const QSet<QDate> &refused);

// Whether a download of past files may start: none yet, or the last one kPastDownloadGapSeconds
// or more ago (a clock set back counts as long ago).
bool pastDownloadDue(const QDateTime &last, const QDateTime &now);

} // namespace kapparo

namespace kapparo {

// A past day's file (Shift_JIS) as the record of that day; nothing for a reply that is empty, cut,
// HTML, or of another day.
std::optional<HistoryDay> pastDayRecord(const QString &area, const QByteArray &bytes, QDate day,
                                        const QDateTime &readAt);

} // namespace kapparo
