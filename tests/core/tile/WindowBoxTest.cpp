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

// A half beside two quarters, as tiled on Xfce's 1366x768 below a 27-pixel panel (on whole
// pixels, with a gap, and as xterms fill them, short of their tiles by part of a character
// cell): the half is beside both quarters, never above or below either. And a window wider
// than its tile that the manager kept on the screen covers the windows beside its tile: those
// whose centres lie that way are still reached from it.
TEST(NeighborWindow, WindowsBesideAreNeverAboveOrBelowAndWideWindowsReachThoseTheyCover) {
    using D = Direction;
    const std::vector<WindowBox> onPixels = {
        {"half", {0, 27, 683, 741}}, {"top", {683, 27, 683, 371}}, {"bottom", {683, 398, 683, 370}}};
    const std::vector<WindowBox> withGap = {
        {"half", {8, 35, 671, 725}}, {"top", {687, 35, 671, 358.5}}, {"bottom", {687, 401.5, 671, 358.5}}};
    const std::vector<WindowBox> xterms = {
        {"half", {0, 27, 677, 733}}, {"top", {683, 27, 677, 363}}, {"bottom", {683, 398, 677, 363}}};
    // Metacity pulled a 528-pixel window tiled to the right third of 1280 back to x 752; two
    // terminals share the right third, another window has the centre third.
    const std::vector<WindowBox> pulledBack = {{"wide", {752, 0, 528, 720}},
                                               {"upper", {853, 0, 427, 360}},
                                               {"lower", {853, 360, 427, 360}},
                                               {"centre", {427, 0, 426, 720}}};
    // A window at least as wide as the screen, tiled to the left half, and the two halves.
    const std::vector<WindowBox> screenWide = {
        {"wide", {0, 27, 1366, 741}}, {"left", {0, 27, 683, 741}}, {"right", {683, 27, 683, 741}}};
    struct Case {
        const char* layout;
        const std::vector<WindowBox>& windows;
        const char* from;
        Direction direction;
        std::optional<std::string> to;
    };
    const Case cases[] = {
        {"on pixels", onPixels, "bottom", D::up, "top"},
        {"on pixels", onPixels, "top", D::down, "bottom"},
        {"on pixels", onPixels, "bottom", D::left, "half"},
        {"on pixels", onPixels, "half", D::right, "top"},
        {"on pixels", onPixels, "half", D::up, std::nullopt},
        {"on pixels", onPixels, "half", D::down, std::nullopt},
        {"with gap", withGap, "bottom", D::up, "top"},
        {"with gap", withGap, "top", D::down, "bottom"},
        {"with gap", withGap, "half", D::down, std::nullopt},
        {"xterms", xterms, "bottom", D::up, "top"},
        {"xterms", xterms, "top", D::down, "bottom"},
        {"xterms", xterms, "half", D::up, std::nullopt},
        {"pulled back", pulledBack, "wide", D::right, "upper"},
        {"pulled back", pulledBack, "wide", D::left, "centre"},
        {"pulled back", pulledBack, "upper", D::down, "lower"},
        // From a terminal the wide window spans it: the window past it is to its left.
        {"pulled back", pulledBack, "upper", D::left, "centre"},
        {"pulled back", pulledBack, "centre", D::right, "wide"},
        {"screen wide", screenWide, "wide", D::right, "right"},
        {"screen wide", screenWide, "wide", D::left, "left"},
        {"screen wide", screenWide, "wide", D::up, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(neighborWindow(c.from, c.direction, c.windows), c.to)
            << c.layout << ": " << c.from << " " << directionName(c.direction);
    }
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
