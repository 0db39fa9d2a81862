// Window1's tray item: its image, title and menu.
#include "ui/Window1.h"

#include "demand/UsageEvaluation.h"
#include "menubar/MyCocoaMBS.h"
#include "menubar/StatusImage.h"
#include "menubar/StatusMenu.h"
#include "menubar/TrayHostWatch.h"
#include "ui/Widgets.h"

#include <QTimer>

namespace kapparo {

// Runs once: an existing item returns at once. Without a host watcher, the item's availability
// comes from the services. With a watcher, it is the host state at creation, captured by value and
// never updated.
void Window1::createStatusItem() {
    if (emenu)
        return;
    TrayHostWatch *hosts = services().trayHosts;
    if (!hosts) {
        emenu = new MyCocoaStatusItemMBS(services().trayAvailable, this);
        // Without a tray the application goes on with its main window alone.
        if (!emenu->available())
            services().messages->showMessage(QStringLiteral("Cocoa not loaded."));
        return;
    }
    const bool there = hosts->host() != TrayHostWatch::Host::None;
    emenu = new MyCocoaStatusItemMBS([there] { return there; }, this);
    setTrayClick();
    connect(emenu, &TrayStatusItem::toggleRequested, this,
            [this] { dispatchMenuTag(kTagShowHide); });
    // A panel that starts later, or again, gets the item whenever it comes.
    connect(hosts, &TrayHostWatch::hostChanged, this, &Window1::trayHostChanged);
    // No host yet: the wait runs for trayWaitMs. trayHostChanged stops it if a host appears, and
    // awaitingTray reports true while it runs.
    if (!there)
        m_trayWait->start(services().trayWaitMs);
}

bool Window1::awaitingTray() const {
    return m_trayWait->isActive();
}

void Window1::setTrayClick() {
    const TrayHostWatch *hosts = services().trayHosts;
    // A StatusNotifier host toggles the window on click, and any other host opens the menu. With
    // no host, the click mode is left as it was.
    if (emenu && hosts && hosts->host() != TrayHostWatch::Host::None)
        emenu->setClick(hosts->host() == TrayHostWatch::Host::StatusNotifier
                            ? TrayStatusItem::Click::TogglesWindow
                            : TrayStatusItem::Click::OpensMenu);
}

void Window1::trayHostChanged() {
    // Acts only while the item is still unavailable and a host now exists. Stopping the wait first
    // keeps the no-tray path from running after the item is attached.
    if (!emenu || emenu->available() || services().trayHosts->host() == TrayHostWatch::Host::None)
        return;
    m_trayWait->stop();
    setTrayClick();
    emenu->attach();
}

void Window1::trayWaitOver() {
    // Skipped once the item is available or during quitting. Showing a hidden window is followed
    // by a menu rebuild, so its show/hide entry matches the new visibility.
    if (!emenu || emenu->available() || m_quitting)
        return;
    // No tray came: the window is the way in, and the message does not hold up the refresh.
    services().messages->postMessage(QStringLiteral("Cocoa not loaded."));
    if (!isVisible()) {
        show();
        SetUpMenu2();
    }
}

void Window1::SetUpMenu() {
    if (emenu) {
        emenu->place();
        const QString title = m_figureAwaited ? kUnpublishedPercentText : statusTitle(wariai);
        emenu->setTitle(title);
        // The tooltip's lines are the title line, then the yesterday comparison if any, then the
        // outlook and price lines after the first refresh, then the curtailment line outside the
        // 2011 mode, all joined by newlines.
        QStringList tip{trayToolTip(title, m_area)};
        if (const QString comparison = yesterdayComparisonText(); !comparison.isEmpty())
            tip << comparison;
        if (m_lastCheck.isValid())
            tip << outlookLines(m_lastCheck) << priceAndSunLines(m_lastCheck);
        // While the sun or the wind is curtailed: now is a good time to use power.
        if (const QString curtailment =
                m_area.isLegacy() ? QString()
                                  : curtailmentTrayLine(m_mix, japanTime(m_services.clock->now()));
            !curtailment.isEmpty())
            tip << curtailment;
        emenu->setToolTip(tip.join(u'\n'));
        emenu->setImage(statusImage(wariai, BarColor));
    }
    // Set even without a tray item; an empty comparison clears the percentage's tooltip.
    StaticTextPer->setToolTip(yesterdayComparisonText());
    showStandingAlert();
    SetUpMenu2();
}

void Window1::SetUpMenu2() {
    // The whole menu is rebuilt on each call from the current texts and visibility, so any change
    // to either needs this call to show.
    items.clear();
    MyCocoaMenuMBS *previous = mcoco;
    mcoco = new MyCocoaMenuMBS(this);
    const StatusMenuTexts texts{StaticText1->text(),
                                StaticText2->text(),
                                {StaticTextA1->text(), StaticTextA2->text(), StaticTextA3->text()},
                                isVisible(),
                                !m_area.isLegacy()};
    for (const StatusMenuEntry &entry : statusMenuEntries(texts)) {
        MyCocoaMenuItemMBS *item;
        // Separators carry no tag. Every other entry is enabled and tagged, and that tag is what
        // dispatchMenuTag receives.
        if (entry.separator) {
            item = MyCocoaMenuItemMBS::CreateSeparator(this);
        } else {
            item = MyCocoaMenuItemMBS::CreateMenuItem(this, entry.text);
            item->setEnabled(true);
            item->setTag(entry.tag);
        }
        items.append(item);
        mcoco->addItem(item);
    }
    if (emenu)
        emenu->setMenu(mcoco);
    // The entry being chosen may belong to the previous menu: it goes once its handler returned.
    if (previous)
        previous->giveUp();
}

void Window1::dispatchMenuTag(int tag) {
    const auto showWindow = [this] {
        show();
        raise();
        activateWindow();
    };
    // Each window entry shows the window first, then rebuilds the menu so the show/hide entry
    // follows. Quit rebuilds nothing, and unknown tags are ignored.
    switch (tag) {
    case kTagShowHide:
        if (isVisible())
            hide();
        else
            showWindow();
        SetUpMenu2();
        break;
    case kTagAbout:
        showWindow();
        showAbout();
        SetUpMenu2();
        break;
    case kTagPreferences:
        showWindow();
        // The window is shown even when admit refuses the preferences.
        if (admit(SlotCommand::Preferences))
            showPreferences();
        SetUpMenu2();
        break;
    case kTagPlan:
        showWindow();
        showPlan();
        SetUpMenu2();
        break;
    case kTagQuit:
        quitApplication(0);
        break;
    case kTagRefresh:
        if (admit(SlotCommand::Refresh)) {
            // The reserve is asked for again only outside a running refresh. The prices are always
            // asked for before LoadTOKYO.
            if (!m_refreshing)
                m_reserveSchedule->askNow();
            m_priceSchedule->askNow();
            LoadTOKYO();
        }
        break;
    default:
        break;
    }
}

} // namespace kapparo
