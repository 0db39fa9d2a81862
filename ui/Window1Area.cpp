// Window1's area: which operator's figures it shows, and where the user sees it.
#include "ui/Window1.h"

#include "generation/MixFetch.h"
#include "history/HistoryStore.h"
#include "ui/MenuBar1.h"
#include "ui/Widgets.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "ui/WindowChart.h"

namespace kapparo {

bool Window1::setArea(const QString &key) {
    const Area chosen = areaFor(m_areas, key);
    const bool saved = saveAreaKey(m_services.prefFolder, chosen.key);
    const bool changed = chosen != m_area;
    if (changed) {
        m_area = chosen;
        // The first figures of another area are new, as the first ones of a run are; neither the
        // figures nor the outlook of the other area's file stand in for this one's.
        lastdate.clear();
        m_shownFigures.reset();
        m_outlook = {};
        m_outlookDay = {};
        m_solarLine.clear();
        m_solarHighestLine.clear();
        StaticTextSun->setVisible(false);
        // The mix of the other area goes, with its download; this one's is asked for at once.
        delete m_mixFetch;
        m_mixAddress = loadMixAddress(m_services.prefFolder, m_area.key);
        loadCachedMix();
        m_mixSchedule->askNow();
        placeMixRows();
        // Nothing of the area left stays on screen until this one's file is read.
        showAwaitedArea();
    }
    showArea();
    // An open forecast window follows the area to its operator's page.
    if (changed && m_forecast)
        m_forecast->loadPage(areaPageUrl(m_area, m_services.endpoints));
    return saved;
}

void Window1::showArea() {
    setWindowTitle(mainWindowTitle(m_area));
    if (auto *bar = qobject_cast<MenuBar1 *>(menuBar()))
        bar->PLAN->setEnabled(!m_area.isLegacy());
    if (m_about)
        m_about->setWindowTitle(aboutTitle(m_area));
    if (m_forecast)
        m_forecast->setWindowTitle(forecastTitle(m_area));
    if (m_chart) {
        m_chart->setAreaLabel(chartAreaLabel());
        m_chart->setPlan(m_area.isLegacy() ? PricePlan{} : m_plan);
        m_chart->setHistory(m_history && m_history->isOpen() ? m_history.get() : nullptr,
                            m_area.key);
    }
}

void Window1::showAwaitedArea() {
    if (m_area.isLegacy())
        return;
    showFigures(awaitedUsageView(m_area.label));
    for (TextLabel *label : {TepcoMessage, StaticTextDATE, StaticTextPush})
        label->setText(QString());
    drawOutlookPanel(awaitedOutlookPanel(m_area.label, m_area.operatorName));
    showPrices(m_services.clock->now());
    showMix(m_services.clock->now());
}

} // namespace kapparo
