// Tile frames with gaps, layouts, stacks, slot inference and slot adjacency.
#include "core/tile/TileGeometry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "TileTestSupport.h"

namespace qb {
namespace {

using ::testing::ElementsAre;

// A laptop-like usable area below a 25-point bar.
constexpr Frame laptop{0, 25, 1440, 875};

// A band row loses one gap more than it has bands: two outer margins plus the gaps between. Fill
// therefore gets 1367 - 14 = 1353 and a full-height column 741 - 14 = 727, while two rows share
// 720, or 360 each, with the lower one at 27 + 7 + 360 + 7 = 401.
TEST(FrameForTile, AllSlotsOnAnOddSizedScreenWithOddGap) {
    // 1367 × 741 at (13, 27), gap 7: halves share 1367 − 3·7 = 1346, thirds 1339, rows 727 or 720.
    constexpr Frame screen{13, 27, 1367, 741};
    // The two-thirds slots are cut from the two-band width, 1346 · 2/3 = 897.33, and not from two
    // thirds plus a gap. The right one is laid from the far edge, 1373 - 897.33 = 475.67, which is
    // why it does not start where the centre third does, at 473.33.
    const std::vector<std::pair<TileSlot, Frame>> cases = {
        {TileSlot::leftHalf, {20, 34, 673, 727}},
        {TileSlot::rightHalf, {700, 34, 673, 727}},
        {TileSlot::topHalf, {20, 34, 1353, 360}},
        {TileSlot::bottomHalf, {20, 401, 1353, 360}},
        {TileSlot::leftThird, {20, 34, 446.3333333333333, 727}},
        {TileSlot::centerThird, {473.3333333333333, 34, 446.3333333333333, 727}},
        {TileSlot::rightThird, {926.6666666666666, 34, 446.3333333333333, 727}},
        {TileSlot::leftTwoThirds, {20, 34, 897.3333333333334, 727}},
        {TileSlot::rightTwoThirds, {475.6666666666667, 34, 897.3333333333334, 727}},
        {TileSlot::topLeft, {20, 34, 673, 360}},
        {TileSlot::topRight, {700, 34, 673, 360}},
        {TileSlot::bottomLeft, {20, 401, 673, 360}},
        {TileSlot::bottomRight, {700, 401, 673, 360}},
        {TileSlot::fill, {20, 34, 1353, 727}},
    };
    // A slot added to the enumeration without a row here fails at this line instead of going
    // untested.
    ASSERT_EQ(cases.size(), allTileSlots.size());
    for (const auto& [slot, frame] : cases) {
        EXPECT_THAT(frameForTile(slot, screen, 7), FrameEq(frame)) << tileSlotName(slot);
    }
}

TEST(FrameForTile, AllSlotsOnAnOddSizedScreenWithoutGap) {
    // 1001 × 767 at a negative origin, as a display left of the primary one.
    constexpr Frame screen{-1001, 11, 1001, 767};
    // Frames keep their fractions at this stage: the halves meet at -500.5 and the rows at 394.5.
    // Rounding is a separate step, tested under WholePixels.
    const std::vector<std::pair<TileSlot, Frame>> cases = {
        {TileSlot::leftHalf, {-1001, 11, 500.5, 767}},
        {TileSlot::rightHalf, {-500.5, 11, 500.5, 767}},
        {TileSlot::topHalf, {-1001, 11, 1001, 383.5}},
        {TileSlot::bottomHalf, {-1001, 394.5, 1001, 383.5}},
        {TileSlot::leftThird, {-1001, 11, 333.6666666666667, 767}},
        {TileSlot::centerThird, {-667.3333333333333, 11, 333.6666666666667, 767}},
        {TileSlot::rightThird, {-333.6666666666667, 11, 333.6666666666667, 767}},
        {TileSlot::leftTwoThirds, {-1001, 11, 667.3333333333334, 767}},
        {TileSlot::rightTwoThirds, {-667.3333333333333, 11, 667.3333333333334, 767}},
        {TileSlot::topLeft, {-1001, 11, 500.5, 383.5}},
        {TileSlot::topRight, {-500.5, 11, 500.5, 383.5}},
        {TileSlot::bottomLeft, {-1001, 394.5, 500.5, 383.5}},
        {TileSlot::bottomRight, {-500.5, 394.5, 500.5, 383.5}},
        {TileSlot::fill, {-1001, 11, 1001, 767}},
    };
    for (const auto& [slot, frame] : cases) {
        EXPECT_THAT(frameForTile(slot, screen, 0), FrameEq(frame)) << tileSlotName(slot);
    }
}

TEST(FrameForTile, FamiliesOnALaptopScreenDoNotAlign) {
    EXPECT_EQ(frameForTile(TileSlot::leftHalf, laptop, 8), (Frame{8, 33, 708, 859}));
    EXPECT_EQ(frameForTile(TileSlot::rightHalf, laptop, 8), (Frame{724, 33, 708, 859}));
    EXPECT_EQ(frameForTile(TileSlot::bottomHalf, laptop, 8), (Frame{8, 466.5, 1424, 425.5}));
    // The centre third starts at 8 + 469.33 + 8 = 485.33 but the right two thirds at 1432 - 944 =
    // 488. Code that looks for neighbours by comparing edges across the two families would miss by
    // these 2.67 points.
    EXPECT_THAT(frameForTile(TileSlot::centerThird, laptop, 8),
                FrameEq(Frame{485.3333333333333, 33, 469.3333333333333, 859}));
    EXPECT_EQ(frameForTile(TileSlot::rightTwoThirds, laptop, 8), (Frame{488, 33, 944, 859}));
    EXPECT_EQ(frameForTile(TileSlot::bottomRight, laptop, 8), (Frame{724, 466.5, 708, 425.5}));
    EXPECT_EQ(frameForTile(TileSlot::fill, laptop, 8), (Frame{8, 33, 1424, 859}));
}

// Unless NaN is caught, it spreads into the frame's numbers, and a NaN does not even equal itself.
// The exact comparison with the gap 0 frame covers both bad values.
TEST(FrameForTile, NegativeOrNanGapCountsAsNoGap) {
    for (TileSlot slot : allTileSlots) {
        const Frame noGap = frameForTile(slot, laptop, 0);
        EXPECT_EQ(frameForTile(slot, laptop, -8), noGap) << tileSlotName(slot);
        EXPECT_EQ(frameForTile(slot, laptop, std::nan("")), noGap) << tileSlotName(slot);
    }
    EXPECT_EQ(frameForTile(TileSlot::leftHalf, laptop, -8), (Frame{0, 25, 720, 875}));
}

TEST(FrameForTile, ScreenTooSmallForItsGapsKeepsEveryBandAPoint) {
    // The gaps stay at their full 8 points, so the frames run past the 10-point screen. Halves
    // would share 10 - 24 = -14, raised to 2, which puts the right half at 8 + 1 + 8 = 17. Two
    // thirds of that raised 2 is 1.33.
    constexpr Frame tiny{0, 0, 10, 10};
    // Each row's usable length is raised to its band count, so bands are 1 point.
    const std::vector<std::pair<TileSlot, Frame>> cases = {
        {TileSlot::leftHalf, {8, 8, 1, 1}},
        {TileSlot::rightHalf, {17, 8, 1, 1}},
        {TileSlot::rightThird, {26, 8, 1, 1}},
        {TileSlot::bottomRight, {17, 17, 1, 1}},
        {TileSlot::leftTwoThirds, {8, 8, 1.3333333333333333, 1}},
        {TileSlot::rightTwoThirds, {16.666666666666668, 8, 1.3333333333333333, 1}},
        {TileSlot::fill, {8, 8, 1, 1}},
    };
    for (const auto& [slot, frame] : cases) {
        EXPECT_THAT(frameForTile(slot, tiny, 8), FrameEq(frame)) << tileSlotName(slot);
    }
    // 34 points leave 2 for three thirds: raised to 3, a point each.
    EXPECT_EQ(frameForTile(TileSlot::rightThird, {0, 0, 34, 10}, 8), (Frame{26, 8, 1, 1}));
    // On the same 34 points two bands still share 34 - 24 = 10, so the halves need no raising and
    // get 5 each. The minimum is decided for each row of bands separately, in width and in height.
    EXPECT_EQ(frameForTile(TileSlot::leftHalf, {0, 0, 34, 10}, 8), (Frame{8, 8, 5, 1}));
}

TEST(LayoutKind, NumbersOneToSixNameTheLayouts) {
    const std::vector<std::tuple<int, std::optional<LayoutKind>, const char*>> cases = {
        {1, LayoutKind::halves, "halves"},       {2, LayoutKind::thirds, "thirds"},
        {3, LayoutKind::quarters, "quarters"},   {4, LayoutKind::mainStack, "mainStack"},
        {5, LayoutKind::stackMain, "stackMain"}, {6, LayoutKind::horizontal, "horizontal"},
    };
    // Each row is followed from number to kind to name and back to the kind. The dereference is
    // fine because the table holds a kind in every row.
    for (const auto& [number, kind, name] : cases) {
        EXPECT_EQ(layoutKind(number), kind);
        EXPECT_EQ(layoutKindName(*kind), name);
        EXPECT_EQ(layoutKindFromName(name), kind);
    }
    for (int number : {0, 7, -1, 1000}) EXPECT_EQ(layoutKind(number), std::nullopt) << number;
    // Names are matched with their exact case.
    EXPECT_EQ(layoutKindFromName("Halves"), std::nullopt);
}

TEST(FramesForLayout, GivesExactlyOneFramePerWindowAndAtLeastOne) {
    const Frame left{8, 33, 708, 859};
    EXPECT_THAT(framesForLayout(LayoutKind::halves, 1, laptop, 8), ElementsAre(left));
    // Counts of zero and below are treated as one window, so a caller gets a frame back in each
    // case.
    EXPECT_THAT(framesForLayout(LayoutKind::halves, 0, laptop, 8), ElementsAre(left));
    EXPECT_THAT(framesForLayout(LayoutKind::halves, -3, laptop, 8), ElementsAre(left));
    for (LayoutKind kind : allLayoutKinds) {
        // Counting up to 9 goes past the slots of each layout, even the four quarters, so the
        // stacked remainder is covered too.
        for (int count = 1; count <= 9; ++count) {
            EXPECT_EQ(framesForLayout(kind, count, laptop, 8).size(), static_cast<std::size_t>(count));
        }
    }
}

// Windows take the layout's slots in order, and the last slot is divided among those left over.
// With five windows on thirds, the right third is split in three: (859 - 2 · 8) / 3 = 281, at y =
// 33, 322 and 611. With too few windows, a slot stays empty and the others do not widen, as two
// windows on thirds show.
TEST(FramesForLayout, MainSlotsThenTheRestStacked) {
    const double third = 469.3333333333333;
    const double centerX = 485.3333333333333;
    const double rightX = 962.6666666666666;
    // The order of frames is the order of windows, not of positions on the screen. In stackMain
    // the first window gets the large frame at x = 488, although the second one sits to its left.
    const std::vector<std::tuple<LayoutKind, int, std::vector<Frame>>> cases = {
        {LayoutKind::halves, 3, {{8, 33, 708, 859}, {724, 33, 708, 425.5}, {724, 466.5, 708, 425.5}}},
        {LayoutKind::thirds, 2, {{8, 33, third, 859}, {centerX, 33, third, 859}}},
        {LayoutKind::thirds, 3, {{8, 33, third, 859}, {centerX, 33, third, 859}, {rightX, 33, third, 859}}},
        {LayoutKind::thirds,
         5,
         {{8, 33, third, 859},
          {centerX, 33, third, 859},
          {rightX, 33, third, 281},
          {rightX, 322, third, 281},
          {rightX, 611, third, 281}}},
        {LayoutKind::quarters,
         4,
         {{8, 33, 708, 425.5}, {724, 33, 708, 425.5}, {8, 466.5, 708, 425.5}, {724, 466.5, 708, 425.5}}},
        {LayoutKind::quarters,
         6,
         {{8, 33, 708, 425.5},
          {724, 33, 708, 425.5},
          {8, 466.5, 708, 425.5},
          {724, 466.5, 708, 136.5},
          {724, 611, 708, 136.5},
          {724, 755.5, 708, 136.5}}},
        {LayoutKind::mainStack, 3, {{8, 33, 944, 859}, {rightX, 33, third, 425.5}, {rightX, 466.5, third, 425.5}}},
        {LayoutKind::stackMain, 2, {{488, 33, 944, 859}, {8, 33, third, 859}}},
        {LayoutKind::horizontal, 2, {{8, 33, 1424, 425.5}, {8, 466.5, 1424, 425.5}}},
    };
    for (const auto& [kind, count, expected] : cases) {
        const auto frames = framesForLayout(kind, count, laptop, 8);
        // A wrong count ends the test here, before the loop could index past the expected frames.
        ASSERT_EQ(frames.size(), expected.size()) << layoutKindName(kind) << " " << count;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_THAT(frames[i], FrameEq(expected[i])) << layoutKindName(kind) << " " << count << " #" << i;
        }
    }
}

TEST(Stack, SplitsHeightWithGapsAndKeepsAPointEach) {
    const Frame frame{10, 20, 300, 100};
    // One piece is the frame itself, and counts of zero or less give that same single frame.
    EXPECT_THAT(stack(frame, 1, 10), ElementsAre(frame));
    EXPECT_THAT(stack(frame, 0, 10), ElementsAre(frame));
    EXPECT_THAT(stack(frame, -2, 10), ElementsAre(frame));

    // Two gaps leave 100 - 20 = 80 points for three pieces, 26.67 each, so each starts 36.67 below
    // the one before.
    const auto three = stack(frame, 3, 10);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_THAT(three[0], FrameEq(Frame{10, 20, 300, 26.666666666666668}));
    EXPECT_THAT(three[1], FrameEq(Frame{10, 56.666666666666664, 300, 26.666666666666668}));
    EXPECT_THAT(three[2], FrameEq(Frame{10, 93.33333333333333, 300, 26.666666666666668}));

    // A negative gap counts as zero; otherwise the pieces would overlap.
    EXPECT_THAT(stack(frame, 2, -10), ElementsAre(Frame{10, 20, 300, 50}, Frame{10, 70, 300, 50}));

    // A hundred points cannot hold 200 pieces of a point each. The minimum height wins over the
    // frame: the last piece starts at 20 + 199 = 219, well below the frame's bottom edge at 120.
    const auto many = stack(frame, 200, 0);
    ASSERT_EQ(many.size(), 200u);
    EXPECT_EQ(many[0], (Frame{10, 20, 300, 1}));
    EXPECT_EQ(many[199], (Frame{10, 219, 300, 1}));
}

TEST(InferSlot, FindsEverySlotOnItsOwnFrame) {
    constexpr Frame screen{13, 27, 1367, 741};
    for (TileSlot slot : allTileSlots) {
        // Tolerance 0 demands an exact match, so inference has to work from the very numbers
        // frameForTile gives. The same gap must be passed to both.
        EXPECT_EQ(inferSlot(frameForTile(slot, screen, 7), screen, 7, 0), slot) << tileSlotName(slot);
    }
}

TEST(InferSlot, ToleranceBoundsTheSummedDistance) {
    const Frame nearLeft{10, 35, 710, 861};  // 2 points off in each of the four numbers
    // The limit is four times the tolerance, set against the sum of the four differences: 8 is
    // within 4 · 2 = 8, but not within 4 · 1.9 = 7.6. The bound itself is included.
    EXPECT_EQ(inferSlot(nearLeft, laptop, 8, 2), TileSlot::leftHalf);
    EXPECT_EQ(inferSlot(nearLeft, laptop, 8, 1.9), std::nullopt);
    EXPECT_EQ(inferSlot({300, 300, 200, 200}, laptop, 8, 8), std::nullopt);
    // A single NaN makes the sum NaN, and that must end as no slot rather than pass for a close
    // match.
    EXPECT_EQ(inferSlot({std::nan(""), 33, 708, 859}, laptop, 8, 8), std::nullopt);
}

// Tolerance 25 allows a sum of 100, so at 500 wide both candidates only just qualify and the order
// of the slots settles it.
TEST(InferSlot, EqualDistanceKeepsTheEarlierSlotAndNearerWins) {
    constexpr Frame screen{0, 0, 1200, 900};
    // leftHalf is 600 wide and leftThird 400: a 500-wide window is 100 from both.
    EXPECT_EQ(inferSlot({0, 0, 500, 900}, screen, 0, 25), TileSlot::leftHalf);
    // One point narrower, leftThird is 99 away and leftHalf 101, which is also over the limit.
    EXPECT_EQ(inferSlot({0, 0, 499, 900}, screen, 0, 25), TileSlot::leftThird);
}

// Frames go to the screen on whole pixels, edge by edge: halves of Xfce's 741-pixel work area
// below a 27-pixel panel end at 398 and 768 (a rounded origin and size gave 398 + 371 = 769).
TEST(WholePixels, SnapsEdgesSoSharedEdgesAndGapsSurvive) {
    // Each edge is rounded by itself and the size is the difference of the rounded edges, so equal
    // tiles may differ by a pixel. Halves round toward positive: -500.5 becomes -500 both as the
    // left tile's right edge and as the right tile's left edge. Rounding away from zero would give
    // -501. An edge at 466.49999999999994 still counts as a half and goes to 467.
    const std::vector<std::pair<Frame, Frame>> cases = {
        {{0, 27, 1366, 370.5}, {0, 27, 1366, 371}},
        {{0, 397.5, 1366, 370.5}, {0, 398, 1366, 370}},
        {{455.3333333333333, 27, 455.3333333333333, 741}, {455, 27, 456, 741}},
        {{910.6666666666666, 27, 455.3333333333333, 741}, {911, 27, 455, 741}},
        {{-1001, 11, 500.5, 383.5}, {-1001, 11, 501, 384}},
        {{-500.5, 394.5, 500.5, 383.5}, {-500, 395, 500, 383}},
        {{724, 466.49999999999994, 708, 425.5}, {724, 467, 708, 425}},  // a half summed a hair short
        {{835.2, 25, 720, 875}, {835, 25, 720, 875}},
    };
    for (const auto& [frame, snapped] : cases) EXPECT_EQ(wholePixels(frame), snapped) << ::testing::PrintToString(frame);

    // Every slot still knows its own frame on whole pixels, with a tolerance of a point.
    for (const Frame& screen : {Frame{0, 27, 1366, 741}, Frame{13, 27, 1367, 741}}) {
        for (double gap : {0.0, 7.0, 8.0}) {
            for (TileSlot slot : allTileSlots) {
                // Rounding moves an edge by at most about half a point, so position changes by up
                // to 0.5 and size by up to 1 on each axis. The sum stays near 3 at worst, under
                // the limit of 4 that tolerance 1 allows.
                EXPECT_EQ(inferSlot(wholePixels(frameForTile(slot, screen, gap)), screen, gap, 1), slot)
                    << tileSlotName(slot) << " gap " << gap;
            }
        }
    }
}

TEST(AdjacentSlot, FollowsEachFamilysGrid) {
    using enum TileSlot;
    // An empty optional marks a side without a neighbour.
    const std::optional<TileSlot> none;
    // slot → left, right, up, down
    const std::vector<std::tuple<TileSlot, std::optional<TileSlot>, std::optional<TileSlot>, std::optional<TileSlot>,
                                 std::optional<TileSlot>>>
        cases = {
            {leftHalf, none, rightHalf, none, none},
            {rightHalf, leftHalf, none, none, none},
            {topHalf, none, none, none, bottomHalf},
            {bottomHalf, none, none, topHalf, none},
            {leftThird, none, centerThird, none, none},
            {centerThird, leftThird, rightThird, none, none},
            {rightThird, centerThird, none, none, none},
            {leftTwoThirds, none, rightThird, none, none},
            {rightTwoThirds, leftThird, none, none, none},
            {topLeft, none, topRight, none, bottomLeft},
            {topRight, topLeft, none, none, bottomRight},
            {bottomLeft, none, bottomRight, topLeft, none},
            {bottomRight, bottomLeft, none, topRight, none},
            {fill, none, none, none, none},
        };
    // Moves stay within a family and do not wrap at its ends. They need not be reversible: right
    // from leftTwoThirds leads to rightThird, but left from there leads to centerThird.
    for (const auto& [slot, left, right, up, down] : cases) {
        EXPECT_EQ(adjacentSlot(slot, Direction::left), left) << tileSlotName(slot);
        EXPECT_EQ(adjacentSlot(slot, Direction::right), right) << tileSlotName(slot);
        EXPECT_EQ(adjacentSlot(slot, Direction::up), up) << tileSlotName(slot);
        EXPECT_EQ(adjacentSlot(slot, Direction::down), down) << tileSlotName(slot);
    }
}

TEST(FrameFlip, BottomLeftAndTopLeftConvertWithThePrimaryHeight) {
    // A 1080-high primary screen; a second screen to its right whose bottom edge is 200 higher.
    const Frame visible{1920, 200, 1440, 875};
    // The top edge lies 200 + 875 = 1075 above the primary screen's bottom, so 1080 - 1075 = 5
    // below its top. The height passed is the primary screen's even for a frame on another
    // display.
    EXPECT_EQ(topLeftFrame(visible, 1080), (Frame{1920, 5, 1440, 875}));
    // Both conversions are the same reflection, so one undoes the other: 1080 - (5 + 875) = 200.
    EXPECT_EQ(bottomLeftFrame(topLeftFrame(visible, 1080), 1080), visible);
}

}  // namespace
}  // namespace qb
