// Window1's preferences window.
#include "ui/Window1.h"

#include "core/Autostart.h"
#include "core/OwnSettings.h"
#include "ui/WindowPlan.h"
#include "ui/WindowPreference.h"

#include <QCoreApplication>

#include <QTimer>

namespace kapparo {

void Window1::showPreferences() {
    // One instance: an open window is brought to the front without refilling its controls.
    WindowPreference *window = nullptr;
    for (WindowPreference *child :
         findChildren<WindowPreference *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isClosed())
            window = child;
    }
    if (!window) {
        window = new WindowPreference(*this);
        window->Event_Open();
        window->show();
        return;
    }
    window->showNormal();
    window->raise();
    window->activateWindow();
}

void Window1::showPlan() {
    if (m_area.isLegacy())
        return;
    for (WindowPlan *child : findChildren<WindowPlan *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isClosed()) {
            child->showNormal();
            child->raise();
            child->activateWindow();
            return;
        }
    }
    auto *window = new WindowPlan(*this);
    window->Event_Open();
    window->show();
}

void Window1::showPreferenceMessage(const QString &text) {
    m_services.messages->showMessage(text);
}

void Window1::planChanged() {
    loadPlan();
    showPrices(m_services.clock->now());
    SetUpMenu(); // the tray's lines
    emit statusChanged();
}

bool Window1::startsAtLogin() const {
    // The entry itself, not the saved choice: it may have been removed by other means.
    return autostartEntryExists(m_services.autostartFolder);
}

bool Window1::setStartAtLogin(bool on) {
    changeOwnSetting(m_services.prefFolder, own::kAutostart,
                     on ? QStringLiteral("on") : QStringLiteral("off"), QStringLiteral("off"));
    // The program running now is the one the desktop starts.
    return setAutostartEntry(m_services.autostartFolder, on,
                             QCoreApplication::applicationFilePath());
}

QString Window1::historyRetention() const {
    const QString saved = readOwnSetting(m_services.prefFolder, own::kHistoryRetention);
    return saved == u"1y" || saved == u"3y" ? saved : QString();
}

bool Window1::setHistoryRetention(const QString &retention) {
    // Kept for ever unless chosen otherwise; applied when the program next starts.
    return changeOwnSetting(m_services.prefFolder, own::kHistoryRetention, retention);
}

void Window1::restartTimer() {
    Timer1->start();
    applyTimerPeriod();
}

} // namespace kapparo
