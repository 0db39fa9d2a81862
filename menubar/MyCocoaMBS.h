#pragma once

#include "menubar/Tray.h"

#include <QPointer>

namespace kapparo {

// Carries out the command of a chosen menu entry, given by its tag.
class MenuCommandTarget {
public:
    virtual ~MenuCommandTarget() = default;
    virtual void dispatchMenuTag(int tag) = 0;
};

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
    // The entry belongs to owner, which also carries out its command.
    template <typename Owner>
    static MyCocoaMenuItemMBS *CreateMenuItem(Owner *owner, const QString &text) {
        return new MyCocoaMenuItemMBS(owner, owner, Kind::Text, text);
    }
    template <typename Owner> static MyCocoaMenuItemMBS *CreateSeparator(Owner *owner) {
        return new MyCocoaMenuItemMBS(owner, owner, Kind::Separator, {});
    }

    void Event_Action();

protected:
    void chosen() override { Event_Action(); }

private:
    MyCocoaMenuItemMBS(QObject *owner, MenuCommandTarget *target, Kind kind, const QString &text);
    QPointer<QObject> m_owner; // the target, while it lives
    MenuCommandTarget *m_target;
};

} // namespace kapparo
