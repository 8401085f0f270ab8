// See LockWait.h.
#include "core/config/LockWait.h"

#include <algorithm>

namespace qb {

LockWait::LockWait(Clock::time_point start, std::chrono::milliseconds wait)
    : wait_(wait), deadline_(start + wait), limit_(start + limitInWaits * wait) {}

std::optional<LockWait::Clock::duration> LockWait::pauseAfter(const LockHolder& seen, Clock::time_point now) {
    // Any change is progress: another holder, the same one further on, or the one seen gone
    // from the table while the lock is still taken (someone took it as it let go, and is not
    // listed to us). A table that cannot be read shows no holder from the start, so `wait`
    // then counts from the start.
    if (seen != holder_) {
        deadline_ = now + wait_;
        holder_ = seen;
    }
    const Clock::time_point end = std::min(deadline_, limit_);
    if (now >= end) return std::nullopt;
    // Not past the end by more than a pause, and never a pause so short the tries spin.
    const Clock::duration pause = std::clamp<Clock::duration>(end - now, firstPause, pause_);
    pause_ = std::min(pause_ * 2, longestPause);
    return pause;
}

}  // namespace qb
