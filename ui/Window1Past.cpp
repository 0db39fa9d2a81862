// Window1's filling of the record from the operators' past files: after a refresh's own downloads,
// one past file at a time, at most one a minute.
#include "ui/Window1.h"

#include "core/WebRetrieval.h"
#include "history/HistoryStore.h"
#include "history/MonthArchive.h"
#include "history/PastFiles.h"

namespace kapparo {

bool Window1::fillPast(const QDateTime &checkTime) {
    if (!m_history || !m_history->isOpen() || m_quitting)
        return false;
    const QDateTime japanNow = japanTime(checkTime);
    const QDate today = japanNow.date();
    // What was refused is asked again on another day, or for another area.
    if (m_pastRefusedFor != m_area.key + u' ' + today.toString(Qt::ISODate)) {
        m_pastRefusedFor = m_area.key + u' ' + today.toString(Qt::ISODate);
        m_pastRefused.clear();
    }
    if (!pastDownloadDue(m_lastPastDownload, checkTime))
        return false;
    const QList<QDate> recorded = m_history->recordedDays(m_area.key);
    const std::optional<QDate> day = nextPastDay(today, recorded, m_pastRefused);
    if (!day)
        return false;
    const std::optional<PastFile> file = pastFile(m_area, *day, m_services.endpoints);
    if (!file)
        return false; // the area keeps no past files
    m_lastPastDownload = checkTime;
    Download request{file->url, proxyFromSlots(PrefSet)};
    request.deadlineMs = m_services.todayAreaDeadlineMs;
    request.failOnHttpError = true;
    const QByteArray reply = retrieve(request);
    if (m_quitting)
        return false;

    QList<HistoryDay> days;
    if (file->member.isEmpty()) {
        if (const std::optional<HistoryDay> record =
                pastDayRecord(m_area.key, reply, *day, japanNow))
            days << *record;
        else
            m_pastRefused.insert(*day);
    } else {
        // The month's archive holds every missing day of that month.
        QHash<QString, QDate> wanted;
        for (int back = 1; back <= kPastDays; ++back) {
            const QDate other = today.addDays(-back);
            if (other.year() == day->year() && other.month() == day->month() &&
                !recorded.contains(other))
                wanted.insert(pastFile(m_area, other, m_services.endpoints)->member, other);
        }
        const QHash<QString, QByteArray> members = zipMembers(reply, wanted.keys());
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            if (const std::optional<HistoryDay> record =
                    pastDayRecord(m_area.key, members.value(it.key()), it.value(), japanNow))
                days << *record;
            else
                m_pastRefused.insert(it.value());
        }
    }
    writeHistory(days);
    if (days.isEmpty())
        return false;
    m_yesterdayKey.clear(); // yesterday may have come in
    return true;
}

} // namespace kapparo
