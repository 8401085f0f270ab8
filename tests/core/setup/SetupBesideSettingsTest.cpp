// Where the setup window goes beside the settings window, and the list part of that window.
#include <gtest/gtest.h>

#include "core/setup/SetupBesideSettings.h"

namespace qb {
namespace {

using namespace SetupBesideSettings;

TEST(SetupBesideSettingsTest, PlacesBesideTheAnchorOnTheRoomierSideTopsAligned) {
    struct Case {
        const char* name;
        Frame anchor;
        Frame expected;
    };
    const Frame visible{0, 0, 3000, 1000};
    const Case cases[] = {
        {"more room on the right", {1000, 200, 800, 600}, {1816, 400, 500, 400}},
        {"equal room: right", {1100, 200, 800, 600}, {1916, 400, 500, 400}},
        {"more room on the left", {1500, 200, 800, 600}, {984, 400, 500, 400}},
        {"only the left fits", {2200, 200, 700, 600}, {1684, 400, 500, 400}},
        {"only the right fits, top kept inside", {300, 500, 700, 900}, {1016, 600, 500, 400}},
        {"bottom kept inside", {1000, -500, 800, 600}, {1816, 0, 500, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setupWindowBesideSettings(500, 400, c.anchor, visible, gap), c.expected);
    }
}

TEST(SetupBesideSettingsTest, WithoutRoomItCoversAsLittleOfTheListAsPossible) {
    // The anchor spans the whole screen: the window ends at the list's left edge, clamped to 0,
    // covering 520 of the list; nothing covers less.
    EXPECT_EQ(setupWindowBesideSettings(760, 674, {0, 100, 1440, 700}, {0, 0, 1440, 875}, gap),
              (Frame{0, 126, 760, 674}));
    // Starting at the list's right edge covers none of it.
    EXPECT_EQ(setupWindowBesideSettings(700, 400, {100, 100, 600, 500}, {0, 0, 1400, 900}, gap),
              (Frame{700, 200, 700, 400}));
    // Both ends cover the same: the leftmost wins.
    EXPECT_EQ(setupWindowBesideSettings(700, 400, {100, 100, 600, 500}, {0, 0, 1000, 900}, gap),
              (Frame{0, 200, 700, 400}));
    // Wider than the screen: every position is the left edge.
    EXPECT_EQ(setupWindowBesideSettings(1200, 400, {100, 100, 600, 500}, {0, 0, 1000, 900}, gap),
              (Frame{0, 200, 1200, 400}));
}

TEST(SetupBesideSettingsTest, TallOrEmptyWindows) {
    // Taller than the visible frame: hangs from its top edge.
    EXPECT_EQ(setupWindowBesideSettings(500, 1200, {1000, 200, 800, 600}, {0, 0, 3000, 1000}, gap),
              (Frame{1816, -200, 500, 1200}));
    // Sizes below one point count as one.
    EXPECT_EQ(setupWindowBesideSettings(0, -5, {1000, 200, 800, 600}, {0, 0, 3000, 1000}, gap),
              (Frame{1816, 799, 1, 1}));
}

TEST(SetupBesideSettingsTest, TheListLiesRightOfTheSidebar) {
    EXPECT_EQ(accessibilityListFrame({10, 20, 800, 500}, 240), (Frame{250, 20, 560, 500}));
    EXPECT_EQ(accessibilityListFrame({10, 20, 100, 500}, 240), (Frame{109, 20, 1, 500}));
    EXPECT_EQ(accessibilityListFrame({10, 20, 800, 500}, -5), (Frame{10, 20, 800, 500}));
    EXPECT_EQ(accessibilityListFrame({10, 20, 0.5, 500}, 240), (Frame{10, 20, 1, 500}));
}

}  // namespace
}  // namespace qb
