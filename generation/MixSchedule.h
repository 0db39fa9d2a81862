#pragma once

#include "core/DownloadSchedule.h"

namespace kapparo {

// The area's generation results: at start, then at most once every 30 minutes (the operators add
// half hours during the day), after the refresh's own downloads.
class MixSchedule : public DownloadSchedule {
public:
    static constexpr qint64 kPaceSeconds = 30 * 60;
    explicit MixSchedule(const Clock &clock) : DownloadSchedule(clock, kPaceSeconds) {}
};

} // namespace kapparo
