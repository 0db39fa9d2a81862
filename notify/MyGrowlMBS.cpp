/*
 * Copies ApplicationName into the name notifications are posted under at each Register, counts
 * registrations, posts through the DesktopNotifier base, and shows a message when a launch event
 * arrives.
 */
#include "notify/MyGrowlMBS.h"

#include "core/Seams.h"

namespace kapparo {

MyGrowlMBS::MyGrowlMBS(MessageBoxes *messages, const QString &busAddress, QObject *parent)
    : DesktopNotifier(busAddress, parent), m_messages(messages) {}

void MyGrowlMBS::Register() {
    // Later changes to ApplicationName reach posts only after Register runs again.
    m_registeredName = ApplicationName;
    ++m_registrations;
}

void MyGrowlMBS::PostNotification(const GrowlNotification &notification) {
    post(m_registeredName, notification);
}

void MyGrowlMBS::Event_Launched() {
    if (m_messages)
        m_messages->showMessage(kGrowlLaunchedMessage);
}

} // namespace kapparo
