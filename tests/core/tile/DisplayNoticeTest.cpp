// Placement of the "nowhere to go" notice panel.
#include "core/tile/DisplayNotice.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "TileTestSupport.h"

namespace qb {
namespace {

TEST(DisplayNotice, TextAndDuration) {
    EXPECT_EQ(DisplayNotice::onlyOne, "Only one display connected");
    EXPECT_EQ(DisplayNotice::seconds, 1);
}

TEST(DisplayNoticeFrame, AboveTheWindowElseBelowAndInsideTheMargins) {
    const Frame screen{0, 0, 1440, 900};
    const NoticeSize panel{300, 40};
    // window (or none), panel, screen → frame
    const std::vector<std::tuple<std::optional<Frame>, NoticeSize, Frame, Frame>> cases = {
        // No window: under the anchor line 48 points down, since above it is inside the margin.
        {std::nullopt, panel, screen, {570, 56, 300, 40}},
        {Frame{0, 500, 400, 300}, panel, screen, {50, 452, 300, 40}},
        // A window at the top edge, or too near it for the margin: below it.
        {Frame{0, 50, 400, 300}, panel, screen, {50, 358, 300, 40}},
        {Frame{0, 0, 400, 300}, panel, screen, {50, 308, 300, 40}},
        // Wider than the screen: as wide as the screen less the margins.
        {Frame{0, 500, 400, 300}, NoticeSize{2000, 40}, screen, {8, 452, 1424, 40}},
        // Near the left and right edges: pushed inside.
        {Frame{-200, 500, 300, 300}, panel, screen, {8, 452, 300, 40}},
        {Frame{1300, 500, 300, 300}, panel, screen, {1132, 452, 300, 40}},
        // A window filling the screen: below it is off-screen, so it sits at the bottom margin.
        {Frame{0, 0, 1440, 900}, panel, screen, {570, 852, 300, 40}},
        // A panel taller than the screen stays at the top margin.
        {Frame{0, 0, 1440, 900}, NoticeSize{300, 1000}, screen, {570, 8, 300, 1000}},
        // A screen away from the origin.
        {std::nullopt, panel, Frame{1440, -200, 1000, 600}, {1790, -144, 300, 40}},
        // A screen narrower than its margins: a 1-point panel, the right margin checked last.
        {std::nullopt, panel, Frame{0, 0, 10, 900}, {1, 56, 1, 40}},
    };
    for (const auto& [near, size, on, expected] : cases) {
        EXPECT_EQ(displayNoticeFrame(near, size, on), expected)
            << (near ? ::testing::PrintToString(*near) : "no window") << " on " << ::testing::PrintToString(on);
    }
}

}  // namespace
}  // namespace qb
