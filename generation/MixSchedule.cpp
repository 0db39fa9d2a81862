#include "generation/MixSchedule.h"

namespace kapparo {

bool MixSchedule::isDue() const {
    if (m_asked || !m_lastStart.isValid())
        return true;
    const qint64 since = m_lastStart.secsTo(m_clock.now());
    // A clock set back does not hold the download off for good.
    return since >= kPaceSeconds || since < 0;
}

void MixSchedule::started() {
    m_asked = false;
    m_lastStart = m_clock.now();
}

} // namespace kapparo
