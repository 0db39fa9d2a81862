// Window1's area: which operator's figures it shows, and where the user sees it.
#include "ui/Window1.h"

#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "ui/WindowChart.h"

namespace kapparo {

bool Window1::setArea(const QString &key) {
    const Area chosen = areaFor(m_areas, key);
    const bool saved = saveAreaKey(m_services.prefFolder, chosen.key);
    if (chosen != m_area) {
        m_area = chosen;
        // The first figures of another area are new, as the first ones of a run are.
        lastdate.clear();
    }
    showArea();
    return saved;
}

void Window1::showArea() {
    setWindowTitle(mainWindowTitle(m_area));
    if (m_about)
        m_about->setWindowTitle(aboutTitle(m_area));
    if (m_forecast)
        m_forecast->setWindowTitle(forecastTitle(m_area));
    if (m_chart)
        m_chart->setAreaLabel(chartAreaLabel());
}

} // namespace kapparo
