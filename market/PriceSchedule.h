#pragma once

#include "core/DownloadSchedule.h"

namespace kapparo {

// The market price file: at start; while today's prices are missing, and from 10:00 Japan time
// until tomorrow's are in, every 30 minutes; then not until the next day's 10:00. Never more than
// once per 30 minutes unless the user asks (手動更新, 手動情報取得).
class PriceSchedule : public DownloadSchedule {
public:
    static constexpr qint64 kPaceSeconds = 30 * 60;
    static constexpr int kTomorrowHour = 10; // the exchange publishes tomorrow late in the morning

    explicit PriceSchedule(const Clock &clock)
        : DownloadSchedule(clock, kPaceSeconds), m_clock(clock) {}

    // Whether a download is due now, given which of today's and tomorrow's prices are in.
    bool isDue(bool haveToday, bool haveTomorrow) const;

private:
    const Clock &m_clock;
};

} // namespace kapparo
