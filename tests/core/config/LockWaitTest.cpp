// The rule of a writer's wait for config.toml's lock, walked on a clock of its own: when it
// gives up for each kind of holder, and that it always pauses between tries.
#include "core/config/LockWait.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace qb {
namespace {

using std::chrono::milliseconds;
using Clock = LockWait::Clock;

struct Walk {
    std::optional<milliseconds> gaveUpAt;  // nothing: still waiting when the walk ended
    Clock::duration shortestPause = Clock::duration::max();
};

// Tries at the times the wait asks for, until it gives up, 10 minutes have passed or 100000
// tries were made; `seen` tells the holder at a time from the start.
Walk walk(milliseconds wait, const std::function<LockHolder(milliseconds)>& seen) {
    const Clock::time_point start{};
    LockWait waiting(start, wait);
    Walk out;
    Clock::duration at{};
    for (int tries = 0; tries < 100000 && at < std::chrono::minutes(10); ++tries) {
        const milliseconds now = std::chrono::duration_cast<milliseconds>(at);
        const std::optional<Clock::duration> pause = waiting.pauseAfter(seen(now), start + at);
        if (!pause) {
            out.gaveUpAt = now;
            return out;
        }
        out.shortestPause = std::min(out.shortestPause, *pause);
        at += *pause;
    }
    return out;
}

TEST(LockWaitTest, AWriterWaitsPastEachSignOfProgressButNeverForever) {
    const LockHolder stopped{41, 7};
    const struct {
        const char* name;
        milliseconds wait;
        std::function<LockHolder(milliseconds)> seen;
        milliseconds earliest, latest;  // when it gives up
    } cases[] = {
        {"a stopped holder", milliseconds(5000), [&](milliseconds) { return stopped; }, milliseconds(5000),
         milliseconds(5000)},
        {"no wait", milliseconds(0), [&](milliseconds) { return stopped; }, milliseconds(0), milliseconds(0)},
        {"the table unreadable", milliseconds(5000), [](milliseconds) { return LockHolder{}; }, milliseconds(5000),
         milliseconds(5000)},
        {"a lock that changes hands for 3 s",
         milliseconds(5000),
         [](milliseconds at) { return LockHolder{static_cast<int>(100 + std::min<long long>(at.count() / 1000, 3)), 7}; },
         milliseconds(8000), milliseconds(8000 + LockWait::longestPause.count())},
        {"a holder that runs for 20 s, then stands still",
         milliseconds(5000),
         [](milliseconds at) { return LockHolder{41, static_cast<std::uint64_t>(std::min<long long>(at.count(), 20000) / 10)}; },
         milliseconds(25000), milliseconds(25000 + LockWait::longestPause.count())},
        // Another holder has the lock but is not listed (another pid namespace, say): it took
        // the lock when the one seen let go.
        {"a holder that goes from the table while the lock stays taken",
         milliseconds(5000),
         [&](milliseconds at) { return at < milliseconds(100) ? stopped : LockHolder{}; },
         milliseconds(5100), milliseconds(5100 + LockWait::longestPause.count())},
        // Stuck in a loop, or a holder whose other threads run while the one that locked is stuck.
        {"a holder that runs all along", milliseconds(5000),
         [](milliseconds at) { return LockHolder{41, static_cast<std::uint64_t>(at.count() / 10)}; }, milliseconds(60000),
         milliseconds(60000)},
        {"a holder listed every other second", milliseconds(5000),
         [&](milliseconds at) { return at.count() / 1000 % 2 == 0 ? stopped : LockHolder{}; }, milliseconds(60000),
         milliseconds(60000)},
        {"a holder that runs all along, a short wait", milliseconds(300),
         [](milliseconds at) { return LockHolder{41, static_cast<std::uint64_t>(at.count() / 10)}; }, milliseconds(3600),
         milliseconds(3600)},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        const Walk walked = walk(example.wait, example.seen);
        if (walked.shortestPause != Clock::duration::max()) {
            EXPECT_GE(walked.shortestPause, LockWait::firstPause);
        }
        EXPECT_TRUE(walked.gaveUpAt.has_value());
        if (!walked.gaveUpAt) continue;
        EXPECT_GE(*walked.gaveUpAt, example.earliest);
        EXPECT_LE(*walked.gaveUpAt, example.latest);
    }
}

}  // namespace
}  // namespace qb
