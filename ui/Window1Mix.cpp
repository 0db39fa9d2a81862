// Window1's generation mix: the area's results file downloaded beside the refresh, the figure
// panel's CO2 and curtailment lines, their tooltips, and the curtailment notification.
#include "ui/Window1.h"

#include "core/OwnSettings.h"
#include "generation/MixFetch.h"
#include "history/HistoryDay.h"
#include "ui/Widgets.h"

namespace kapparo {

void Window1::loadCachedMix() {
    // A start without network still shows today's half hours of the last good file.
    m_mix = m_area.isLegacy() ? std::nullopt
                              : cachedGenerationMix(m_services.cacheFolder, m_area.key,
                                                    japanTime(m_services.clock->now()).date());
    m_mixAsked = m_mix.has_value();
}

void Window1::LoadMix(const QDateTime &checkTime) {
    // The 2011 layout stays as it was: no results file for it.
    if (m_area.isLegacy() || m_mixAddress.isEmpty() || m_mixFetch || !m_mixSchedule->isDue())
        return;
    m_mixSchedule->started();
    const QDate today = japanTime(checkTime).date();
    auto *fetch =
        new MixFetch({mixFileUrl(m_mixAddress, today, m_services.endpoints), m_area.key,
                      proxyFromSlots(PrefSet), m_services.cacheFolder, kMixDeadlineMs, today},
                     this);
    m_mixFetch = fetch;
    const QString areaKey = m_area.key;
    connect(fetch, &MixFetch::finished, this,
            [this, fetch, today, areaKey](const std::optional<GenerationMix> &read) {
                fetch->deleteLater();
                m_mixFetch = nullptr;
                // The area changed meanwhile: its own download follows.
                if (areaKey == m_area.key)
                    mixArrived(read, today);
            });
}

void Window1::mixArrived(const std::optional<GenerationMix> &read, QDate day) {
    if (m_quitting)
        return;
    // A failed download keeps today's last good half hours; a new month's file yesterday's.
    m_mix = mixAfterDownload(read, m_mix, day);
    m_mixAsked = true;
    if (read)
        recordMix();
    showMix(m_services.clock->now());
    keepMarketAndMixForChart();
    SetUpMenu();
    announceCurtailment();
    checkThresholds();
    overviewMix();
    emit statusChanged();
}

void Window1::showMix(const QDateTime &checkTime) {
    if (m_area.isLegacy())
        return;
    const QDateTime japanNow = japanTime(checkTime);
    // Until the first answer there is nothing to say of the mix yet.
    const QString line = m_mixAsked ? mixLine(m_mix, japanNow) : QString();
    StaticTextMix->setText(line);
    StaticTextMix->setToolTip(m_mixAsked ? mixToolTip(m_mix, japanNow) : QString());
    StaticTextMix->setVisible(!line.isEmpty());
    const QString curtailment = curtailmentLine(m_mix, japanNow);
    StaticTextCurtail->setText(curtailment);
    StaticTextCurtail->setToolTip(curtailment.isEmpty() ? QString()
                                                        : curtailmentTrayLine(m_mix, japanNow));
    StaticTextCurtail->setVisible(!curtailment.isEmpty());
}

bool Window1::announcesCurtailment() const {
    return ownFlag(m_services.prefFolder, own::kCurtailNotice);
}

bool Window1::setAnnouncesCurtailment(bool on) {
    const bool written = setOwnFlag(m_services.prefFolder, own::kCurtailNotice, on);
    // Turned on while the sun is being curtailed: said now, still once a day.
    if (written && on)
        announceCurtailment();
    return written;
}

void Window1::announceCurtailment() {
    if (m_area.isLegacy() || !announcesCurtailment() || Systemmode != u"Mac")
        return;
    const std::optional<CurtailmentNotice> notice =
        curtailmentNotice(m_mix, japanTime(m_services.clock->now()), m_area.label);
    if (!notice)
        return;
    // Once a day and area, across changes of area: each area announced today is kept, so a
    // restart does not repeat it either.
    const std::optional<QString> announced = curtailmentAnnouncedAfter(
        readOwnSetting(m_services.prefFolder, own::kCurtailAnnounced), m_area.key, notice->day);
    if (!announced)
        return;
    writeOwnSetting(m_services.prefFolder, own::kCurtailAnnounced, *announced);
    PushGrowl(notice->summary, notice->body);
}

void Window1::recordMix() {
    if (!m_mix)
        return;
    QList<HistoryDay> days;
    const auto add = [&](const DayMix &mix, QDate day) {
        for (const HalfHourMix &half : mix)
            if (half.published) {
                HistoryDay record{m_area.key, day};
                record.mix = mix;
                days << record;
                return;
            }
    };
    add(m_mix->yesterdayMix, m_mix->today.addDays(-1));
    add(m_mix->todayMix, m_mix->today);
    writeHistory(days);
}

} // namespace kapparo
