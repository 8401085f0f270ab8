// Motion of an animated move: the ease-out curve, frames along it, and the write order.
#include "core/tile/TileMotion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "TileTestSupport.h"

namespace qb {
namespace {

using ::testing::ElementsAre;

TEST(TileMotion, Constants) {
    EXPECT_EQ(TileMotion::duration, 0.2);
    EXPECT_EQ(TileMotion::slowWrite, 0.012);
}

TEST(TileMotion, EaseOutIsACubicClampedToTheUnitRange) {
    const std::vector<std::pair<double, double>> cases = {
        {-1, 0},  {0, 0},        {0.25, 0.578125}, {0.5, 0.875},
        {0.75, 0.984375}, {1, 1}, {2, 1},           {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::infinity(), 0}, {std::numeric_limits<double>::infinity(), 1},
    };
    for (const auto& [t, eased] : cases) EXPECT_EQ(TileMotion::easeOut(t), eased) << "t = " << t;
}

TEST(TileMotion, FrameAlongTheEasedPath) {
    const Frame from{0, 0, 100, 100};
    const Frame to{800, 400, 500, 300};
    EXPECT_EQ(TileMotion::frame(from, to, 0), from);
    EXPECT_EQ(TileMotion::frame(from, to, -3), from);
    EXPECT_EQ(TileMotion::frame(from, to, 0.5), (Frame{700, 350, 450, 275}));
    EXPECT_EQ(TileMotion::frame(from, to, 0.25), (Frame{462.5, 231.25, 331.25, 215.625}));
    EXPECT_EQ(TileMotion::frame(from, to, 1), to);
    EXPECT_EQ(TileMotion::frame(from, to, 5), to);
}

TEST(TileMotion, LastFrameIsTheTargetExactlyEvenWhereArithmeticRounds) {
    // 0.1 + (0.3 − 0.1) is not 0.3 in binary floating point; the last frame must still be.
    const Frame from{0.1, 1e16, 0.7, 3.3};
    const Frame to{0.3, 1, 0.1, 1e-3};
    EXPECT_EQ(TileMotion::frame(from, to, 1), to);
    EXPECT_EQ(interpolatedFrames(from, to, 7).back(), to);
}

TEST(TileMotion, ShrinkingWindowsWriteSizeFirst) {
    const Frame square{0, 0, 100, 100};
    const std::vector<std::tuple<Frame, Frame, AxisWrite>> cases = {
        {square, {0, 0, 99, 100}, AxisWrite::sizeThenPosition},
        {square, {500, 500, 100, 100}, AxisWrite::positionThenSize},
        {square, {0, 0, 99.995, 100}, AxisWrite::positionThenSize},  // area 9999.5: within 1 square point
        {square, {0, 0, 1, 9999}, AxisWrite::positionThenSize},  // exactly 1 square point smaller
        {square, {0, 0, 200, 200}, AxisWrite::positionThenSize},
        {{0, 0, 1000, 1}, {0, 0, 1, 998}, AxisWrite::sizeThenPosition},  // taller but smaller in area
        {{0, 0, 1, 998}, {0, 0, 1000, 1}, AxisWrite::positionThenSize},
    };
    for (const auto& [from, to, order] : cases) {
        EXPECT_EQ(TileMotion::attributeOrder(from, to), order)
            << ::testing::PrintToString(from) << " → " << ::testing::PrintToString(to);
    }
}

TEST(InterpolatedFrames, EvenLinearStepsEndingOnTheTarget) {
    const Frame from{0, 0, 100, 100};
    const Frame to{40, 80, 200, 20};
    EXPECT_THAT(interpolatedFrames(from, to, 1), ElementsAre(to));
    EXPECT_THAT(interpolatedFrames(from, to, 0), ElementsAre(to));
    EXPECT_THAT(interpolatedFrames(from, to, -4), ElementsAre(to));
    EXPECT_THAT(interpolatedFrames(from, to, 4),
                ElementsAre(Frame{10, 20, 125, 80}, Frame{20, 40, 150, 60}, Frame{30, 60, 175, 40}, to));
}

}  // namespace
}  // namespace qb
