/*
 * Choosing an entry hands its tag to the target; the guarded owner pointer skips this once the
 * owner is destroyed.
 */
#include "menubar/MyCocoaMBS.h"

namespace kapparo {

MyCocoaMenuItemMBS::MyCocoaMenuItemMBS(QObject *owner, MenuCommandTarget *target, Kind kind,
                                       const QString &text)
    : TrayMenuEntry(kind, text, owner), m_owner(owner), m_target(target) {}

void MyCocoaMenuItemMBS::Event_Action() {
    if (m_owner)
        m_target->dispatchMenuTag(tag());
}

} // namespace kapparo
