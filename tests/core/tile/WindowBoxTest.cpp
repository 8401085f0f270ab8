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

TEST(NeighborWindow, OnlyWindowsMoreThanAPointAwayCount) {
    const std::vector<WindowBox> windows = {box("a", 500, 500), box("b", 501, 500), box("c", 500, 498.5)};
    EXPECT_EQ(neighborWindow("a", Direction::right, windows), std::nullopt);
    EXPECT_EQ(neighborWindow("a", Direction::down, windows), std::nullopt);
    EXPECT_EQ(neighborWindow("a", Direction::up, windows), "c");
    EXPECT_EQ(neighborWindow("a", Direction::left, windows), std::nullopt);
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
