// Window1's version check, secondary windows and application menu bar.
#include "ui/Window1.h"

#include "core/WebEngineStart.h"
#include "ui/ForecastView.h"
#include "ui/MenuBar1.h"
#include "ui/Window2.h"
#include "ui/WindowAbout.h"
#include "update/VersionCheck.h"

#include <QAction>
#include <QDesktopServices>

namespace kapparo {

namespace {

void bringToFront(QWidget *window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void Window1::CheckUpdate(int mode) {
    // One check at a time: the download waits in a local event loop.
    if (m_checkingVersion)
        return;
    m_checkingVersion = true;
    const QByteArray reply = download(Resource::VersionFile);
    m_checkingVersion = false;
    if (m_quitting)
        return;
    const auto message = versionMessage(QString::fromUtf8(reply),
                                        mode == 1 ? CheckMode::Interactive : CheckMode::Startup);
    if (message)
        m_services.messages->showMessage(*message);
}

void Window1::_PREF_Action() {
    if (admit(SlotCommand::Preferences))
        showPreferences();
}

void Window1::_CHECKVER_Action() {
    if (admit(SlotCommand::VersionCheck))
        CheckUpdate(1);
}

void Window1::buildMenuBar() {
    auto *bar = new MenuBar1(this);
    setMenuBar(bar);
    connect(bar->ABOUT, &QAction::triggered, this, &Window1::_ABOUT_Action);
    connect(bar->CHECKVER, &QAction::triggered, this, &Window1::_CHECKVER_Action);
    connect(bar->PREF, &QAction::triggered, this, &Window1::_PREF_Action);
    connect(bar->PLAN, &QAction::triggered, this, &Window1::_PLAN_Action);
    bar->PLAN->setEnabled(!m_area.isLegacy());
    connect(bar->CHART, &QAction::triggered, this, &Window1::_CHART_Action);
    connect(bar->OVERVIEW, &QAction::triggered, this, &Window1::_OVERVIEW_Action);
    connect(bar->FileQuit, &QAction::triggered, this, [this] { quitApplication(0); });
}

void Window1::showAbout() {
    if (!m_about) {
        m_about = new WindowAbout(m_services.resourcesDir);
        m_about->setWindowTitle(aboutTitle(m_area));
    }
    bringToFront(m_about);
}

void Window1::showForecast() {
    const QUrl page = areaPageUrl(m_area, m_services.endpoints);
    if (!m_forecast) {
        // A web engine that cannot start would end the whole process: the desktop's browser
        // shows the page instead, and so it does when the engine's module cannot be loaded.
        const bool usable = m_services.webEngineUsable ? m_services.webEngineUsable()
                                                       : webEngineCanStart(currentWebEngineStart());
        if (!usable || !forecastViewFactory()) {
            QDesktopServices::openUrl(page);
            return;
        }
        m_forecast = new Window2();
        m_forecast->setWindowTitle(forecastTitle(m_area));
    }
    bringToFront(m_forecast);
    // Every press loads the area's page anew; the page uses the web engine's own network settings.
    m_forecast->loadPage(page);
}

} // namespace kapparo
