// Window1's preferences window.
#include "ui/Window1.h"

#include "prefs/WindowPreference.h"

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

void Window1::restartTimer() {
    Timer1->start();
    applyTimerPeriod();
}

} // namespace kapparo
