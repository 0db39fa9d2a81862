// Window1's overview of every area: the window, and its refresh with the main refresh.
#include "ui/Window1.h"

#include "demand/DemandReading.h"
#include "ui/WindowOverview.h"

namespace kapparo {

void Window1::showOverview() {
    // A window just closed waits for its deferred delete: a new one takes its place.
    if (!m_overview || m_overview->isClosed()) {
        m_overview = new WindowOverview(*m_services.clock, [this](const QString &key) {
            // As choosing the area in the preferences and pressing 「設定」: saved, refreshed now.
            setArea(key);
            refreshNow();
        });
        connect(m_overview, &WindowOverview::areaRead, this,
                [this](const QString &key, const DemandReading &reading) {
                    recordReading(key, reading, m_services.clock->now());
                });
        refreshOverview(nullptr, m_lastCheck.isValid() ? m_lastCheck : m_services.clock->now());
    }
    m_overview->show();
    m_overview->raise();
    m_overview->activateWindow();
}

void Window1::refreshOverview(const DemandReading *reading, const QDateTime &checkTime) {
    if (!m_overview)
        return;
    WindowOverview::Refresh refresh;
    refresh.areas = m_areas;
    refresh.monitored = m_area.key;
    if (reading)
        refresh.monitoredReading = *reading;
    refresh.reserve = m_reserve;
    refresh.japanNow = japanTime(checkTime);
    refresh.endpoints = m_services.endpoints;
    refresh.prefSet = PrefSet;
    refresh.deadlineMs = m_services.downloadDeadlineMs;
    refresh.todayAreaDeadlineMs = m_services.todayAreaDeadlineMs;
    // The yearly price file holds every area: the overview takes this window's prices, and asks
    // for the file itself only when the 2011 area here asks for none.
    refresh.prices = {m_prices, m_priceFetch != nullptr};
    refresh.ownPrices = m_area.isLegacy();
    refresh.priceAddress = m_priceAddress;
    refresh.cacheFolder = m_services.cacheFolder;
    refresh.priceDeadlineMs = m_services.priceDeadlineMs;
    refresh.mix = m_mix;
    refresh.mixKnown = !m_area.isLegacy() && m_mixAsked;
    refresh.prefFolder = m_services.prefFolder;
    m_overview->refresh(refresh);
}

void Window1::overviewMix() {
    if (m_overview && !m_area.isLegacy())
        m_overview->showMix(m_mix);
}

void Window1::overviewPrices() {
    if (m_overview && !m_area.isLegacy())
        m_overview->showPrices({m_prices, m_priceFetch != nullptr});
}

} // namespace kapparo
