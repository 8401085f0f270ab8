// Screens from the two RandR monitors of the test server, in the bottom-left space, with a
// dock's strut taken out of the visible frame.
#include <gtest/gtest.h>

#include <utility>

#include "ChildProcess.h"
#include "X11Fixture.h"
#include "platform/x11/X11WindowCache.h"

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

// The monitors are kept between answers: at rest an answer is the window cache's round trip
// alone, and a monitor added or removed by another client is in the next answer.
TEST_F(X11ScreensTest, KeptMonitorsFollowChangesOfTheMonitorSet) {
    auto& screens = desktop().screens();
    ASSERT_EQ(screens.screens().size(), 2u);
    // Requests of both connections while the screens and the main screen are read: the
    // cache's round trips, then the backend's own.
    const auto requests = [&] {
        auto* kept = connection().windows().connection().xcb();
        auto* main = connection().xcb();
        const std::uint32_t keptBefore = xcb_no_operation(kept).sequence;
        const std::uint32_t mainBefore = xcb_no_operation(main).sequence;
        screens.screens();
        screens.mainScreen();
        return std::pair<std::uint32_t, std::uint32_t>(xcb_no_operation(kept).sequence - keptBefore - 1,
                                                       xcb_no_operation(main).sequence - mainBefore - 1);
    };
    // Once the manager has settled, two syncs and nothing else.
    const std::pair<std::uint32_t, std::uint32_t> atRest{2, 0};
    ASSERT_TRUE(waitUntil([&]() -> bool { return requests() == atRest; }));
    EXPECT_EQ(requests(), atRest);

    const std::vector<std::string> env{server().displayEnvironment()};
    ASSERT_TRUE(ChildProcess({"xrandr", "--setmonitor", "extra", "640/169x480/127+0+0", "none"}, env).waitForExit(10000));
    EXPECT_EQ(screens.screens().size(), 3u);
    ASSERT_TRUE(ChildProcess({"xrandr", "--delmonitor", "extra"}, env).waitForExit(10000));
    const auto after = screens.screens();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].frame, (port::Rect{1280, 360, 1280, 720}));
}

}  // namespace
}  // namespace qb::x11test
