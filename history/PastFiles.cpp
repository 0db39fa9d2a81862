/*
 * Chooses which past day to fetch, where it lives and whether a download may start now, and turns
 * a fetched file into that day's record. nextPastDay picks the day, pastFile gives its URL (plus
 * the archive member for Tokyo), pastDownloadDue spaces downloads apart, and pastDayRecord decodes
 * the reply and refuses any other day.
 */
#include "history/PastFiles.h"

#include "demand/DemandReading.h"

#include <QStringDecoder>

namespace kapparo {

std::optional<PastFile> pastFile(const Area &area, QDate day, const Endpoints &endpoints) {
    if (area.isLegacy() || !day.isValid())
        return std::nullopt;
    // An empty member marks a dated file fetched directly, with no archive to open.
    if (area.file.contains(kAreaDatePlaceholder))
        return PastFile{areaFileUrl(area, day, endpoints), QString()};
    if (area.key != u"tokyo")
        return std::nullopt;
    QString address = kTokyoArchiveAddress;
    address.replace(QStringLiteral("{YYYYMM}"), day.toString(QStringLiteral("yyyyMM")));
    // The archive lives beside the area's file: the same server in every build.
    QUrl url(address);
    const QUrl file = areaFileUrl(area, day, endpoints);
    url.setScheme(file.scheme());
    url.setHost(file.host());
    url.setPort(file.port());
    return PastFile{url,
                    day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_power_usage.csv")};
}

std::optional<QDate> nextPastDay(QDate japanToday, const QList<QDate> &recorded,
                                 const QSet<QDate> &refused) {
    // From yesterday backward: with today the 10th, the 9th down to the 3rd are tried and the
    // latest free one wins.
    for (int back = 1; back <= kPastDays; ++back) {
        const QDate day = japanToday.addDays(-back);
        if (!recorded.contains(day) && !refused.contains(day))
            return day;
    }
    return std::nullopt;
}

bool pastDownloadDue(const QDateTime &last, const QDateTime &now) {
    if (!last.isValid())
        return true;
    const qint64 seconds = last.secsTo(now);
    // A negative gap (clock set back) counts as due, so downloads cannot stall until the clock
    // catches up.
    return seconds < 0 || seconds >= kPastDownloadGapSeconds;
}

} // namespace kapparo

namespace kapparo {

std::optional<HistoryDay> pastDayRecord(const QString &area, const QByteArray &bytes, QDate day,
                                        const QDateTime &readAt) {
    if (bytes.isEmpty())
        return std::nullopt;
    QStringDecoder decoder("Shift_JIS");
    const QString text = decoder.decode(bytes);
    const DemandReading reading = readDemandText(text, QStringLiteral("hour"), false);
    if (reading.kind != DemandReading::Kind::Read)
        return std::nullopt;
    std::optional<HistoryDay> record = historyDayOf(area, reading.parse, reading.outlook, readAt);
    if (!record || record->day != day)
        return std::nullopt;
    return record;
}

} // namespace kapparo
