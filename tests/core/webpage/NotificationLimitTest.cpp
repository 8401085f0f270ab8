// How many notifications a web app may show: a few at once, then one a second.
#include <gtest/gtest.h>

#include "core/webpage/NotificationLimit.h"

namespace qb {
namespace {

TEST(NotificationLimitTest, AFewAtOnceThenOneASecond) {
    const struct {
        int ms;          // when the page asks, from the first
        int asks;        // how many times at that moment
        int allowed;     // how many of them show
    } steps[] = {
        {0, 7, 5},        // the burst
        {999, 1, 0},      // nothing earned yet
        {1000, 2, 1},     // one a second
        {2500, 1, 1},
        {3000, 1, 1},     // earned from 2000 on, not from 2500
        {3000, 1, 0},
        {5999, 1, 1},     // 2 earned by now: 1 left over
        {6000, 3, 2},
        {60000, 6, 5},    // a quiet while earns the whole burst again, never more
        {60999, 1, 0},
        {61000, 1, 1},
    };
    NotificationLimit limit;
    const NotificationLimit::Clock::time_point start = NotificationLimit::Clock::now();
    for (const auto& step : steps) {
        int allowed = 0;
        for (int i = 0; i < step.asks; ++i) allowed += limit.allow(start + std::chrono::milliseconds(step.ms)) ? 1 : 0;
        EXPECT_EQ(allowed, step.allowed) << "at " << step.ms << " ms";
    }
}

}  // namespace
}  // namespace qb
