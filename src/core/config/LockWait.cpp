// See LockWait.h.
#include "core/config/LockWait.h"

#include <algorithm>

namespace qb {

LockWait::LockWait(Clock::time_point start, std::chrono::milliseconds wait) : wait_(wait), deadline_(start + wait) {}

std::optional<LockWait::Clock::duration> LockWait::pauseAfter(const LockHolder& seen, Clock::time_point now) {
    if (seen.pid != 0 && seen != holder_) {
        deadline_ = now + wait_;
        holder_ = seen;
        holderSeen_ = true;
    } else if (now >= deadline_ && (seen.pid != 0 || !holderSeen_)) {
        // (No holder listed after one was: it let go just now, so the next try decides.)
        return std::nullopt;
    }
    const Clock::duration pause = std::min<Clock::duration>(pause_, deadline_ - now);
    pause_ = std::min(pause_ * 2, longestPause);
    return pause;
}

}  // namespace qb
