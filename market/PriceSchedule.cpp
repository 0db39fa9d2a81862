#include "market/PriceSchedule.h"

#include "core/Areas.h"
#include "core/Pacing.h"

namespace kapparo {

bool PriceSchedule::isDue(bool haveToday, bool haveTomorrow) const {
    if (m_asked)
        return true;
    const QDateTime now = m_clock.now();
    // A clock set back does not hold the download off for good.
    if (!intervalPassed(m_lastStart, now, kPaceSeconds))
        return false;
    if (!haveToday)
        return true;
    return !haveTomorrow && japanTime(now).time().hour() >= kTomorrowHour;
}

void PriceSchedule::started() {
    m_asked = false;
    m_lastStart = m_clock.now();
}

} // namespace kapparo
