// Display moves: wrapping steps, tiles kept across displays, proportions kept otherwise.
#include "core/tile/DisplayShift.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TileTestSupport.h"
#include "core/tile/TileGeometry.h"

namespace qb {
namespace {

// A laptop screen below a bar and a larger display to its right.
const Frame laptop{0, 25, 1440, 875};
const Frame external{1440, 0, 1920, 1080};

TEST(DisplayDelta, OnlyDisplayActionsStep) {
    EXPECT_EQ(displayDelta(TileAction::nextDisplay()), 1);
    EXPECT_EQ(displayDelta(TileAction::previousDisplay()), -1);
    EXPECT_EQ(displayDelta(TileAction::fill()), std::nullopt);
    EXPECT_EQ(displayDelta(TileAction::move(Direction::right)), std::nullopt);
}

TEST(DisplayMove, FewerThanTwoScreensHaveNowhereToGo) {
    EXPECT_EQ(displayMove({8, 33, 708, 859}, {}, 1, 8), DisplayShift::onlyOneDisplay());
    EXPECT_EQ(displayMove({8, 33, 708, 859}, {laptop}, 1, 8), DisplayShift::onlyOneDisplay());
    EXPECT_NE(DisplayShift::onlyOneDisplay(), DisplayShift::moved({}));
}

TEST(DisplayMove, StepsWrapBothWaysAndKeepTheTile) {
    const Frame leftHalf{8, 33, 708, 859};
    const std::vector<Frame> screens = {laptop, external};
    EXPECT_EQ(displayMove(leftHalf, screens, 1, 8), DisplayShift::moved({1448, 8, 948, 1064}));
    EXPECT_EQ(displayMove(leftHalf, screens, -1, 8), DisplayShift::moved({1448, 8, 948, 1064}));
    EXPECT_EQ(displayMove(leftHalf, screens, 2, 8), DisplayShift::moved(leftHalf));
    EXPECT_EQ(displayMove({1448, 8, 948, 1064}, screens, 1, 8), DisplayShift::moved(leftHalf));
}

TEST(DisplayMove, ThreeScreensWrapByAnyStep) {
    const Frame third{3360, 0, 1000, 800};
    const std::vector<Frame> screens = {laptop, external, third};
    const Frame fill{8, 33, 1424, 859};
    const Frame fillOnExternal{1448, 8, 1904, 1064};
    const Frame fillOnThird{3368, 8, 984, 784};
    EXPECT_EQ(displayMove(fill, screens, 2, 8), DisplayShift::moved(fillOnThird));
    EXPECT_EQ(displayMove(fill, screens, -1, 8), DisplayShift::moved(fillOnThird));
    EXPECT_EQ(displayMove(fill, screens, -5, 8), DisplayShift::moved(fillOnExternal));
    EXPECT_EQ(displayMove(fillOnThird, screens, 1, 8), DisplayShift::moved(fill));
    // Extreme steps neither overflow nor leave the list: INT_MIN % 3 is −2, INT_MAX % 3 is 1.
    EXPECT_EQ(displayMove(fill, screens, INT_MIN, 8), DisplayShift::moved(fillOnExternal));
    EXPECT_EQ(displayMove(fill, screens, INT_MAX, 8), DisplayShift::moved(fillOnExternal));
}

TEST(DisplayMove, WindowOutsideEveryScreenCountsAsOnTheFirst) {
    // Treated as on the laptop: the same fractions of the external display.
    const auto shift = displayMove({-3000, -3000, 720, 437.5}, {laptop, external}, 1, 8);
    ASSERT_EQ(shift.kind, DisplayShift::Kind::moved);
    EXPECT_THAT(shift.frame, FrameEq(Frame{-2560, -3733.714285714286, 960, 540}));
}

TEST(DisplayMove, CentreOnAScreensFarEdgeBelongsToTheNextScreen) {
    // Centre x = 1440 exactly: outside the laptop (its far edge is excluded), so on the external
    // display, and one step on wraps to the laptop.
    const auto shift = displayMove({1340, 400, 200, 100}, {laptop, external}, 1, 8);
    ASSERT_EQ(shift.kind, DisplayShift::Kind::moved);
    EXPECT_THAT(shift.frame, FrameEq(Frame{-75, 349.0740740740741, 150, 81.01851851851852}));
}

TEST(FrameMovedToDisplay, EverySlotKeepsItsSlotOnOddSizedScreens) {
    const Frame from{0, 23, 1367, 745};
    const Frame to{1367, -120, 2561, 1417};
    for (TileSlot slot : allTileSlots) {
        EXPECT_THAT(frameMovedToDisplay(frameForTile(slot, from, 9), from, to, 9), FrameEq(frameForTile(slot, to, 9)))
            << tileSlotName(slot);
    }
    // Up to 8 points off per edge on average still counts as the tile.
    EXPECT_THAT(frameMovedToDisplay({12, 37, 712, 863}, laptop, external, 8), FrameEq(Frame{1448, 8, 948, 1064}));
}

TEST(FrameMovedToDisplay, UntiledWindowKeepsItsFractions) {
    EXPECT_THAT(frameMovedToDisplay({144, 112.5, 720, 437.5}, laptop, external, 8),
                FrameEq(Frame{1632, 108, 960, 540}));
}

TEST(FrameMovedToDisplay, DegenerateSourceScreenMapsToTheWholeTarget) {
    const Frame zeroWidth{0, 0, 0, 900};
    EXPECT_THAT(frameMovedToDisplay({5, 90, 300, 180}, zeroWidth, external, 8), FrameEq(Frame{1440, 108, 1920, 216}));
    const Frame zeroHeight{0, 0, 1440, 0};
    EXPECT_THAT(frameMovedToDisplay({144, 5, 360, 300}, zeroHeight, external, 8), FrameEq(Frame{1632, 0, 480, 1080}));
}

TEST(FrameMovedToDisplay, TinyResultIsAtLeastOnePoint) {
    EXPECT_THAT(frameMovedToDisplay({100, 100, 0.5, 0.25}, laptop, {0, 0, 1440, 875}, 8),
                FrameEq(Frame{100, 75, 1, 1}));
}

}  // namespace
}  // namespace qb
