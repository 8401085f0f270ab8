// Screens from the two RandR monitors of the test server, in the bottom-left space, with a
// dock's strut taken out of the visible frame.
#include <gtest/gtest.h>

#include "X11Fixture.h"

namespace qb::x11test {
namespace {

class X11ScreensTest : public X11Fixture {};

TEST_F(X11ScreensTest, TwoMonitorsInBottomLeftSpace) {
    auto screens = desktop().screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(desktop().screens().flipHeight(), 1080);
    EXPECT_EQ(screens[0].frame, (port::Rect{0, 0, 1280, 1080}));
    // The shorter right monitor hangs from the top edge: its bottom is 360 above the flip line.
    EXPECT_EQ(screens[1].frame, (port::Rect{1280, 360, 1280, 720}));
    EXPECT_NE(screens[0].id, screens[1].id);
    // Xvfb's modes report no dot clock: the rate falls back to 60.
    EXPECT_EQ(screens[0].refreshHz, 60);
}

TEST_F(X11ScreensTest, DockStrutShrinksOnlyTheMonitorItCovers) {
    Client& dock = openClient({"--type", "DOCK", "--strut-top", "30", "--geometry", "1280x30+0+0"});
    (void)dock;
    std::vector<port::ScreenInfo> screens;
    ASSERT_TRUE(waitUntil([&] {
        screens = desktop().screens().screens();
        return screens.size() == 2 && screens[0].visibleFrame.height == 1050;
    }));
    EXPECT_EQ(screens[0].visibleFrame, (port::Rect{0, 0, 1280, 1050}));
    EXPECT_EQ(screens[1].visibleFrame, screens[1].frame);
}

TEST_F(X11ScreensTest, MainScreenHoldsTheActiveWindow) {
    Client& right = openClient({"--geometry", "400x300+1500+100"});
    ASSERT_TRUE(waitUntil([&] { return isActive(right); }));
    auto screens = desktop().screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(desktop().screens().mainScreen(), screens[1].id);
    Client& left = openClient({"--geometry", "400x300+100+100"});
    ASSERT_TRUE(waitUntil([&] { return isActive(left); }));
    EXPECT_EQ(desktop().screens().mainScreen(), screens[0].id);
}

}  // namespace
}  // namespace qb::x11test
