// The nearest window in a direction, by centres.
#include "core/tile/WindowBox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

// A 100 × 100 window centred on (cx, cy).
WindowBox box(std::string id, double cx, double cy) { return {std::move(id), {cx - 50, cy - 50, 100, 100}}; }

TEST(NeighborWindow, OnlyWindowsClearlyThatWayCount) {
    // Centres 1 and 1.5 points apart, the frames almost one on the other: neither way.
    const std::vector<WindowBox> windows = {box("a", 500, 500), box("b", 501, 500), box("c", 500, 498.5)};
    for (Direction direction : {Direction::left, Direction::right, Direction::up, Direction::down}) {
        EXPECT_EQ(neighborWindow("a", direction, windows), std::nullopt) << directionName(direction);
    }
    struct Case {
        Frame other;
        std::optional<std::string> below;
    };
    // From a 100 x 100 window at the origin, looking down.
    const Case cases[] = {
        {{0, 60, 100, 100}, "other"},  // overlapping 40 of 100: less than half
        {{0, 30, 100, 100}, std::nullopt},  // overlapping 70, centre above the bottom edge
        {{0, 40, 100, 400}, "other"},  // overlapping 60, but its centre is past the bottom edge
        {{0, 50, 100, 100}, std::nullopt},  // exactly half, centre on the edge
    };
    for (const Case& c : cases) {
        EXPECT_EQ(neighborWindow("a", Direction::down, {{"a", {0, 0, 100, 100}}, {"other", c.other}}), c.below)
            << c.other.y << " " << c.other.height;
    }
}

// A terminal sized in character cells falls a few pixels short of its quarter: the quarter
// beside it is beside it, not below or above it.
TEST(NeighborWindow, SizeIncrementsDoNotTurnBesideIntoBelow) {
    const std::vector<WindowBox> grid = {{"term", {16, 16, 593, 487}},
                                         {"top-right", {632, 16, 600, 500}},
                                         {"bottom-left", {16, 532, 600, 500}},
                                         {"bottom-right", {632, 532, 600, 500}}};
    EXPECT_EQ(neighborWindow("term", Direction::down, grid), "bottom-left");
    EXPECT_EQ(neighborWindow("term", Direction::right, grid), "top-right");
    EXPECT_EQ(neighborWindow("term", Direction::up, grid), std::nullopt);
    EXPECT_EQ(neighborWindow("top-right", Direction::up, grid), std::nullopt);
    EXPECT_EQ(neighborWindow("top-right", Direction::left, grid), "term");
    EXPECT_EQ(neighborWindow("top-right", Direction::down, grid), "bottom-right");
    EXPECT_EQ(neighborWindow("bottom-left", Direction::up, grid), "term");
    EXPECT_EQ(neighborWindow("bottom-right", Direction::left, grid), "bottom-left");
}

TEST(NeighborWindow, NearAlongDistancesAreDecidedAcross) {
    // 100 and 105 to the right: within 8 points, so the one less far off-axis wins.
    EXPECT_EQ(neighborWindow("a", Direction::right, {box("a", 0, 0), box("far-off", 100, 60), box("level", 105, 5)}),
              "level");
    // Exactly 8 apart still counts as level; 8.5 apart does not.
    EXPECT_EQ(neighborWindow("a", Direction::right, {box("a", 0, 0), box("far-off", 100, 60), box("level", 108, 5)}),
              "level");
    EXPECT_EQ(neighborWindow("a", Direction::right, {box("a", 0, 0), box("far-off", 100, 60), box("level", 108.5, 5)}),
              "far-off");
    // 100 and 120: the nearer wins whatever its offset.
    EXPECT_EQ(neighborWindow("a", Direction::right, {box("a", 0, 0), box("near", 100, 60), box("level", 120, 0)}),
              "near");
    // Equal in both: the earlier in the list.
    EXPECT_EQ(neighborWindow("a", Direction::left, {box("a", 0, 0), box("one", -100, 10), box("two", -100, -10)}),
              "one");
}

TEST(NeighborWindow, EachDirectionLooksItsOwnWay) {
    const std::vector<WindowBox> windows = {box("centre", 0, 0), box("west", -300, 0), box("east", 300, 0),
                                            box("north", 0, -300), box("south", 0, 300)};
    EXPECT_EQ(neighborWindow("centre", Direction::left, windows), "west");
    EXPECT_EQ(neighborWindow("centre", Direction::right, windows), "east");
    EXPECT_EQ(neighborWindow("centre", Direction::up, windows), "north");
    EXPECT_EQ(neighborWindow("centre", Direction::down, windows), "south");
    EXPECT_EQ(neighborWindow("west", Direction::left, windows), std::nullopt);
}

TEST(NeighborWindow, UnknownStartOrOtherCopiesOfItAreIgnored) {
    EXPECT_EQ(neighborWindow("zzz", Direction::right, {box("a", 0, 0), box("b", 200, 0)}), std::nullopt);
    // Windows sharing the start id never count as neighbours.
    EXPECT_EQ(neighborWindow("a", Direction::right, {box("a", 0, 0), box("a", 200, 0)}), std::nullopt);
    EXPECT_EQ(neighborWindow("a", Direction::right, {}), std::nullopt);
}

}  // namespace
}  // namespace qb
