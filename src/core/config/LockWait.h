// How long a writer waits for config.toml's lock (ConfigWriteLock): told what it saw after each
// try that found the lock taken, it says how long to pause before the next try, or that it is
// time to give up. The time is handed in, so the rule is the same however the writer is paced.
#pragma once

#include <chrono>
#include <optional>

#include "core/config/LockHolder.h"

namespace qb {

class LockWait {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds firstPause{1};
    static constexpr std::chrono::milliseconds longestPause{20};

    // A wait that starts at `start` and gives up `wait` past the last sign of progress.
    LockWait(Clock::time_point start, std::chrono::milliseconds wait);

    // After a try at `now` found the lock taken, with `seen` its holder as LockHolder::of tells
    // it: the pause before the next try, or nothing when it is time to give up.
    std::optional<Clock::duration> pauseAfter(const LockHolder& seen, Clock::time_point now);

private:
    std::chrono::milliseconds wait_;
    Clock::time_point deadline_;
    std::chrono::milliseconds pause_ = firstPause;
    LockHolder holder_;
    bool holderSeen_ = false;
};

}  // namespace qb
