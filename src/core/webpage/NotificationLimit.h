// How many notifications a web app may show: `burst` at once, then one more for each `interval`
// that passes (a token bucket), so a page cannot flood the desktop's notification server. The
// caller hands in the time.
#pragma once

#include <chrono>
#include <optional>

namespace qb {

class NotificationLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int burst = 5;
    static constexpr std::chrono::milliseconds interval{1000};

    // Whether a notification asked for at `now` may be shown; it is counted then.
    bool allow(Clock::time_point now);

private:
    int available_ = burst;
    std::optional<Clock::time_point> since_;  // whence the next one is earned
};

}  // namespace qb
