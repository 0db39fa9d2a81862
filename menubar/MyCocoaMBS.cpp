#include "menubar/MyCocoaMBS.h"

#include "ui/Window1.h"

namespace kapparo {

MyCocoaMenuItemMBS::MyCocoaMenuItemMBS(Window1 *window, Kind kind, const QString &text)
    : TrayMenuEntry(kind, text, window), m_window(window) {}

MyCocoaMenuItemMBS *MyCocoaMenuItemMBS::CreateMenuItem(Window1 *window, const QString &text) {
    return new MyCocoaMenuItemMBS(window, Kind::Text, text);
}

MyCocoaMenuItemMBS *MyCocoaMenuItemMBS::CreateSeparator(Window1 *window) {
    return new MyCocoaMenuItemMBS(window, Kind::Separator, {});
}

void MyCocoaMenuItemMBS::Event_Action() {
    if (m_window)
        m_window->dispatchMenuTag(tag());
}

} // namespace kapparo
