/*
 * Decides from the injected clock when a side source is due, and records each start.
 */
#include "core/DownloadSchedule.h"

#include "core/Areas.h"
#include "core/Pacing.h"

namespace kapparo {

bool DownloadSchedule::isDue(bool wanted) const {
    if (m_asked)
        return true;
    const QDateTime now = m_clock.now();
    return wanted && (intervalPassed(m_lastStart, now, m_periodSecs) ||
                      japanTime(m_lastStart).date() != japanTime(now).date());
}

void DownloadSchedule::started() {
    // An askNow() answers yes only until the download it caused starts.
    m_asked = false;
    m_lastStart = m_clock.now();
}

} // namespace kapparo
