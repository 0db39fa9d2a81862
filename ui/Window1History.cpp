// Window1's record of every day: the database opened at start, each refresh's figures written,
// the previous day read for the chart and the comparison lines.
#include "ui/Window1.h"

#include "core/OwnSettings.h"
#include "core/Text.h"
#include "demand/DemandReading.h"
#include "history/HistoryStore.h"
#include "history/HistoryViews.h"

#include <QFileInfo>

namespace kapparo {

namespace {

const QString kHistoryUnavailable =
    QStringLiteral("履歴を保存できません。データのフォルダーに書き込めるか、ディスクに空きがあるか"
                   "を確かめてください。表示はこれまでどおり続きます。");

QString historyReplaced(const QString &brokenPath) {
    return QStringLiteral("履歴のデータベースを読めなかったため、%1 として残し、新しい記録を始めま"
                          "した。")
        .arg(QFileInfo(brokenPath).fileName());
}

} // namespace

void Window1::openHistory() {
    if (m_services.dataFolder.isEmpty())
        return;
    if (!m_history)
        m_history = std::make_unique<HistoryStore>(m_services.dataFolder);
    switch (m_history->open(m_services.clock->now())) {
    case HistoryStore::Opened::Ready:
        break;
    case HistoryStore::Opened::Replaced:
        notice(historyReplaced(m_history->brokenPath()));
        break;
    case HistoryStore::Opened::Busy: // another program holds it: the next refresh tries again
        return;
    case HistoryStore::Opened::Unavailable:
        if (!std::exchange(m_historyReported, true))
            notice(kHistoryUnavailable);
        return;
    }
    const QDate today = japanTime(m_services.clock->now()).date();
    if (const std::optional<QDate> start =
            retentionStart(readOwnSetting(m_services.prefFolder, own::kHistoryRetention), today))
        m_history->pruneBefore(*start);
}

void Window1::writeHistory(const QList<HistoryDay> &days) {
    if (!m_history || days.isEmpty())
        return;
    // A file that was locked or could not be written at start is tried again.
    if (!m_history->isOpen() && !m_historyReported)
        openHistory();
    if (!m_history->isOpen())
        return;
    // A lock held by another program is waited for briefly; the next refresh writes again.
    if (m_history->record(days) == HistoryStore::Written::Failed &&
        !std::exchange(m_historyReported, true))
        notice(kHistoryUnavailable);
}

void Window1::notice(const QString &text) {
    m_notices << text;
    // Outside a refresh, once a refresh has shown its figures, nothing is left to wait for.
    if (!m_refreshing && m_lastCheck.isValid())
        tellNotices();
}

void Window1::tellNotices() {
    for (const QString &text : std::exchange(m_notices, {}))
        m_services.messages->noteMessage(text);
}

void Window1::recordRefresh(const DemandReading &reading, const QDateTime &checkTime) {
    if (!m_history)
        return;
    const QDateTime japanNow = japanTime(checkTime);
    QList<HistoryDay> days;
    QDate shownDay = japanNow.date();
    if (reading.kind == DemandReading::Kind::Read)
        if (std::optional<HistoryDay> day =
                historyDayOf(m_area.key, reading.parse, reading.outlook, japanNow)) {
            shownDay = day->day;
            days << *day;
        }
    if (const std::optional<AreaReserve> reserve = currentReserve(checkTime)) {
        days << HistoryDay{m_area.key, japanNow.date(), std::nullopt, reserve->today, std::nullopt};
        days << HistoryDay{m_area.key, japanNow.date().addDays(1), std::nullopt, reserve->tomorrow,
                           std::nullopt};
    }
    writeHistory(days);
    m_shownDay = shownDay;
    loadYesterday(shownDay);
}

void Window1::recordReading(const QString &areaKey, const DemandReading &reading,
                            const QDateTime &checkTime) {
    if (!m_history || reading.kind != DemandReading::Kind::Read)
        return;
    if (std::optional<HistoryDay> day =
            historyDayOf(areaKey, reading.parse, reading.outlook, japanTime(checkTime)))
        writeHistory({*day});
}

void Window1::loadYesterday(QDate shownDay) {
    const QDate yesterday = shownDay.addDays(-1);
    const QString key = m_area.key + u' ' + yesterday.toString(Qt::ISODate);
    // Read once per day; a day filled later (from the operator's past files) is read again.
    if (key == m_yesterdayKey && m_yesterday)
        return;
    m_yesterdayKey = key;
    m_yesterday =
        m_history && m_history->isOpen() ? m_history->day(m_area.key, yesterday) : std::nullopt;
}

QString Window1::yesterdayComparisonText() const {
    if (m_figureAwaited || !m_shownFigures || BasicData.value(11).isEmpty())
        return {};
    return yesterdayComparison(PrefSet.value(17), BasicData.value(11),
                               leadingNumber(BasicData.value(10)), m_yesterday);
}

} // namespace kapparo
