#pragma once

#include "menubar/Tray.h"

#include <QPointer>

namespace kapparo {

class Window1;

// The application's tray item.
class MyCocoaStatusItemMBS : public TrayStatusItem {
    Q_OBJECT
public:
    using TrayStatusItem::TrayStatusItem;
};

// The tray item's menu, built anew by every rebuild.
class MyCocoaMenuMBS : public TrayMenu {
    Q_OBJECT
public:
    using TrayMenu::TrayMenu;
};

// Every entry of the tray menu, separators included. Choosing an entry hands its tag to the
// controller, which carries out the command.
class MyCocoaMenuItemMBS : public TrayMenuEntry {
    Q_OBJECT
public:
    static MyCocoaMenuItemMBS *CreateMenuItem(Window1 *window, const QString &text);
    static MyCocoaMenuItemMBS *CreateSeparator(Window1 *window);

    void Event_Action();

protected:
    void chosen() override { Event_Action(); }

private:
    MyCocoaMenuItemMBS(Window1 *window, Kind kind, const QString &text);
    QPointer<Window1> m_window;
};

} // namespace kapparo
