#pragma once

#include "core/Seams.h"

#include <QDateTime>

namespace kapparo {

// When the area's generation results are asked for: at start, then at most once every 30 minutes
// (the operators add half hours during the day), after the refresh's own downloads. It keeps no
// timer: the refresh asks it, so nothing wakes up for the mix when nothing is due.
class MixSchedule {
public:
    static constexpr qint64 kPaceSeconds = 30 * 60;

    explicit MixSchedule(const Clock &clock) : m_clock(clock) {}

    bool isDue() const;
    // The area changed: the next question is answered yes.
    void askNow() { m_asked = true; }
    // A download starts now.
    void started();

private:
    const Clock &m_clock;
    QDateTime m_lastStart;
    bool m_asked = true; // the start of the application asks at once
};

} // namespace kapparo
