// A window larger than its tile: the tile's outer edge holds, the window grows inward and stays
// in the work area, and the words that say how large it is at least.
#include "core/tile/MinimumFit.h"

#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "core/tile/TileGeometry.h"

namespace qb {
namespace {

// A 1366 x 768 laptop screen with a 27-pixel panel at the top.
const Frame area{0, 27, 1366, 741};

// The cases compare whole frames, so an axis that needs no growth must come back exactly as it
// went in. The clamp into the work area applies to a frame that had to grow: the nudge case at x =
// -100 already fits its minimum and keeps its place partly off the screen.
TEST(MinimumFit, TheTilesOuterEdgeHoldsAndTheWindowGrowsInward) {
    struct Case {
        const char* name;
        Frame to;
        double minimumWidth, minimumHeight;
        Frame frame;
        bool wider, taller;
    };
    // With gap 0 this tile ends on the area's right edge, 910.67 + 455.33 = 1366, so a 461-wide
    // window starts at 1366 - 461 = 905.
    const Frame rightThird = frameForTile(TileSlot::rightThird, area, 0);
    const Frame leftHalf = frameForTile(TileSlot::leftHalf, area, 0);
    // Gap 8 puts the outer edges at 1358 and 760, short of the area's own. The held edge is the
    // tile's, so 700 x 400 starts at (658, 360), not at (666, 368).
    const Frame bottomRight = frameForTile(TileSlot::bottomRight, area, 8);
    // This frame touches no edge of the area across its width, so no side counts as outer and
    // growth runs from its start.
    const Frame centre{455, 200, 456, 300};
    const Case cases[] = {
        {"fits", rightThird, 200, 200, rightThird, false, false},
        {"exactly as wide", rightThird, rightThird.width, 741, rightThird, false, false},
        {"right third, 461 wide: the right edge holds", rightThird, 461, 100, {905, 27, 461, 741}, true, false},
        {"left half, 1366 x 741: the left edge holds", leftHalf, 1366, 741, {0, 27, 1366, 741}, true, false},
        {"bottom right with gaps: right and bottom edges hold", bottomRight, 700, 400,
         {bottomRight.maxX() - 700, bottomRight.maxY() - 400, 700, 400}, true, true},
        {"in the middle: the start edge holds", centre, 600, 300, {455, 200, 600, 300}, true, false},
        {"wider than the area: at its start", rightThird, 1500, 800, {0, 27, 1500, 800}, true, true},
        {"a nudge off the screen that fits stays off it", {-100, 27, 400, 300}, 300, 300, {-100, 27, 400, 300},
         false, false},
        {"grown past the far edge: back inside", {1300, 27, 100, 300}, 400, 100, {966, 27, 400, 300}, true, false},
        {"grown past the near edge: back inside", {-50, 27, 100, 300}, 400, 100, {0, 27, 400, 300}, true, false},
    };
    for (const Case& c : cases) {
        const MinimumFit fit = fitMinimum(c.to, c.minimumWidth, c.minimumHeight, area);
        EXPECT_EQ(fit.frame, c.frame) << c.name;
        EXPECT_EQ(fit.wider, c.wider) << c.name;
        EXPECT_EQ(fit.taller, c.taller) << c.name;
    }
}

TEST(MinimumFit, WordsNameTheAxesTheWindowGrewAlong) {
    const Frame tile{683, 27, 683, 741};
    EXPECT_EQ(minimumSizeWords(fitMinimum(tile, 100, 100, area)), "");
    EXPECT_EQ(minimumSizeWords(fitMinimum(tile, 1366, 100, area)), "at least 1366 pixels wide");
    EXPECT_EQ(minimumSizeWords(fitMinimum({0, 27, 683, 370}, 100, 741, area)), "at least 741 pixels tall");
    // The minimum of 740.6 is worded as 741, so fractions do not reach the text.
    EXPECT_EQ(minimumSizeWords(fitMinimum({0, 27, 683, 370}, 1366, 740.6, area)),
              "at least 1366 pixels wide and 741 pixels tall");
}

}  // namespace
}  // namespace qb
