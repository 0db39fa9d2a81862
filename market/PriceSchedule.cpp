/*
 * Asks for prices while today's are missing or, from 10:00 Japan time, tomorrow's; the base
 * schedule paces downloads.
 */
#include "market/PriceSchedule.h"

#include "core/Areas.h"

namespace kapparo {

bool PriceSchedule::isDue(bool haveToday, bool haveTomorrow) const {
    const bool wanted =
        !haveToday || (!haveTomorrow && japanTime(m_clock.now()).time().hour() >= kTomorrowHour);
    return DownloadSchedule::isDue(wanted);
}

} // namespace kapparo
