/*
 * Due when asked or once kPaceSeconds have passed since the last start; starting clears both.
 */
#include "generation/MixSchedule.h"

#include "core/Pacing.h"

namespace kapparo {

bool MixSchedule::isDue() const {
    return m_asked || intervalPassed(m_lastStart, m_clock.now(), kPaceSeconds);
}

void MixSchedule::started() {
    m_asked = false;
    m_lastStart = m_clock.now();
}

} // namespace kapparo
