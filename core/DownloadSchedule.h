#pragma once

#include "core/Seams.h"

#include <QDateTime>

namespace kapparo {

// When a source beside the refresh (the reserve, the price, the generation mix) is asked for. It
// keeps no timer: the refresh asks it, so nothing wakes up for a source when nothing is due. A
// download is due when the start of the application or the user asked for it (手動更新), or, where
// the source wants one, when its period has passed since the last one started (a tick within the
// refresh's slack of it counts as at it: intervalPassed), the clock went back, or Japan's day
// changed since.
class DownloadSchedule {
public:
    DownloadSchedule(const Clock &clock, qint64 periodSecs)
        : m_clock(clock), m_periodSecs(periodSecs) {}

    // `wanted`: whether the source has anything to fetch beside its period (the price: a day
    // still missing).
    bool isDue(bool wanted = true) const;
    // The next question is answered yes.
    void askNow() { m_asked = true; }
    // A download starts now.
    void started();

private:
    const Clock &m_clock;
    qint64 m_periodSecs;
    QDateTime m_lastStart;
    bool m_asked = true; // the start of the application asks at once
};

} // namespace kapparo
