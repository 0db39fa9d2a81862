#pragma once

#include <QDateTime>

namespace kapparo {

// The downloads beside the refresh (the reserve, the price, the generation mix) are asked when
// the refresh timer ticks and their interval has passed. A tick may come a little early, and a
// download starts a moment after the tick that asked for it, so the next tick one interval later
// finds a little less than the interval gone: a tick up to kTickSlackSecs short of it counts as
// at it, else every other tick would be skipped.
inline constexpr qint64 kTickSlackSecs = 30;

// Whether a download last asked at `last` is due again at `now`: the interval has passed (less
// the slack), nothing was asked yet, or the clock went back.
inline bool intervalPassed(const QDateTime &last, const QDateTime &now, qint64 intervalSecs) {
    if (!last.isValid() || !now.isValid())
        return true;
    const qint64 elapsed = last.secsTo(now);
    return elapsed < 0 || elapsed >= intervalSecs - kTickSlackSecs;
}

} // namespace kapparo
