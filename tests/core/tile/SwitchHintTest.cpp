// The looping switch-hint curve.
#include "core/tile/SwitchHint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace qb {
namespace {

TEST(SwitchHintProgress, RestsRisesHoldsFallsAndLoops) {
    // The samples fit a period of 2.25: t = 3.0 folds to 0.75, halfway up the rise, and t = -0.5
    // folds to 1.75, still held at 1.
    const std::vector<std::pair<double, double>> cases = {
        {0, 0},      {0.5, 0},   {0.55, 0},  {0.75, 0.5}, {0.95, 1}, {1.0, 1}, {1.75, 1},
        {2.05, 0.5}, {2.25, 0},  {3.0, 0.5}, {-0.5, 1},   {-1.75, 0}, {4.5, 0},
    };
    for (const auto& [t, value] : cases) EXPECT_NEAR(switchHintProgress(t), value, 1e-12) << "t = " << t;
}

// Non-finite times cannot be folded into the period, so they give exactly 0.
TEST(SwitchHintProgress, NonFiniteTimeRests) {
    EXPECT_EQ(switchHintProgress(std::nan("")), 0);
    EXPECT_EQ(switchHintProgress(std::numeric_limits<double>::infinity()), 0);
}

}  // namespace
}  // namespace qb
