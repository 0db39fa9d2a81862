#pragma once

#include "core/Seams.h"

#include <QDateTime>

namespace kapparo {

// When the market price file is asked for: at start; while today's prices are missing, and from
// 10:00 Japan time until tomorrow's are in, every 30 minutes; then not until the next day's 10:00.
// Never more than once per 30 minutes (a tick within the refresh's slack of them counts as at
// them: intervalPassed) unless the user asks (手動更新, 手動情報取得). It keeps no timer: the
// refresh asks it, so nothing wakes up for the price when nothing is due.
class PriceSchedule {
public:
    static constexpr qint64 kPaceSeconds = 30 * 60;
    static constexpr int kTomorrowHour = 10; // the exchange publishes tomorrow late in the morning

    explicit PriceSchedule(const Clock &clock) : m_clock(clock) {}

    // Whether a download is due now, given which of today's and tomorrow's prices are in.
    bool isDue(bool haveToday, bool haveTomorrow) const;
    // The user asked: the next question is answered yes.
    void askNow() { m_asked = true; }
    // A download starts now.
    void started();

private:
    const Clock &m_clock;
    QDateTime m_lastStart;
    bool m_asked = true; // the start of the application asks at once
};

} // namespace kapparo
