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
    // However it goes on, a wait ends this many times `wait` after it started (a minute for
    // the default wait): a holder stuck in a loop runs all along, and so may one whose other
    // threads run while the thread that locked is stuck.
    static constexpr int limitInWaits = 12;

    // A wait that starts at `start` and gives up `wait` past the last sign of progress, or
    // `limitInWaits` times `wait` past `start`, whichever comes first.
    LockWait(Clock::time_point start, std::chrono::milliseconds wait);

    // After a try at `now` found the lock taken, with `seen` its holder as LockHolder::of tells
    // it: the pause before the next try (from `firstPause`, doubling up to `longestPause`, cut
    // to end at the time to give up but never shorter than `firstPause`), or nothing when it is
    // time to give up. Any change in `seen` is progress.
    std::optional<Clock::duration> pauseAfter(const LockHolder& seen, Clock::time_point now);

private:
    std::chrono::milliseconds wait_;
    Clock::time_point deadline_;
    Clock::time_point limit_;
    std::chrono::milliseconds pause_ = firstPause;
    LockHolder holder_;
};

}  // namespace qb
