// The app's panels on the simulated desktop: opening, fitting and placing them, closing them,
// the setup window's probe corner and its placement generations.
#include <gmock/gmock.h>

#include "AppModelFixture.h"

namespace qb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PanelsTest : public AppModelFixture {
protected:
    std::vector<std::string> calls() {
        desktop.runUntilIdle();
        return desktop.panels.takeCalls();
    }
    port::PanelHandle handle(const std::string& id) { return model->panel(id).value(); }
};

TEST_F(PanelsTest, ShowOpensEachPanelCentredAtItsSizeAndFocusesItAgainNextTurn) {
    AppModel& app = start();
    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("create 1 settings \"Settings\" 720x620", "setMinimumContentSize 1 360x220",
                                     "setFrame 1 (360, 127.5, 720, 620)", "makeKeyAndOrderFront 1",
                                     "makeKeyAndOrderFront 1"));
    app.show("onboarding");
    EXPECT_THAT(calls(), ElementsAre("create 2 onboarding \"Quillbay\" 760x674", "setMinimumContentSize 2 360x220",
                                     "setFrame 2 (340, 100.5, 760, 674)", "makeKeyAndOrderFront 2",
                                     "makeKeyAndOrderFront 2"));
    app.show("new-app");
    EXPECT_THAT(calls(), ElementsAre("create 3 new-app \"New web app\" 500x540", "setMinimumContentSize 3 360x220",
                                     "setFrame 3 (470, 167.5, 500, 540)", "makeKeyAndOrderFront 3",
                                     "makeKeyAndOrderFront 3"));
    EXPECT_EQ(app.panels().size(), 3U);
}

TEST_F(PanelsTest, ShowingAnOpenPanelOnlyFocusesItWhereTheUserLeftIt) {
    AppModel& app = start();
    app.show("settings");
    calls();
    desktop.panels.userMove(handle("settings"), {-300, 500, 720, 620});  // half off-screen
    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("makeKeyAndOrderFront 1"));
    EXPECT_EQ(desktop.panels.find(1)->frame, (port::Rect{-300, 500, 720, 620}));
    EXPECT_EQ(desktop.panels.open().size(), 1U);
}

TEST_F(PanelsTest, UnknownWindowIdsOpenNothing) {
    AppModel& app = start();
    for (const char* id : {"", "Settings", "menu", "new_app"}) app.show(id);
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_TRUE(app.panels().empty());
}

TEST_F(PanelsTest, PanelsFitSmallScreens) {
    struct Case {
        port::Rect screen;
        port::Rect visible;
        const char* frame;
        const char* minimum;
    };
    const port::Rect main{0, 0, 1440, 900};
    const Case cases[] = {
        // 600 high: 584 tall, centred.
        {main, {0, 0, 1000, 600}, "setFrame 1 (140, 8, 720, 584)", "setMinimumContentSize 1 360x220"},
        // A screen smaller than the 320 x 200 floor of the limit: the floor holds, then the
        // placement keeps the window within the screen less 16 points, 8 points in.
        {{0, 0, 300, 150}, {0, 0, 300, 150}, "setFrame 1 (8, 8, 284, 134)", "setMinimumContentSize 1 300x150"},
        // A work area too small for the smallest window (a panel's strut or _NET_WORKAREA set
        // wrongly) is no limit: the window is placed on the whole screen, as if it had none.
        {main, {0, 0, 5, 5}, "setFrame 1 (360, 140, 720, 620)", "setMinimumContentSize 1 360x220"},
        {main, {0, 895, 1440, 5}, "setFrame 1 (360, 140, 720, 620)", "setMinimumContentSize 1 360x220"},
        {main, {0, 0, 10, 900}, "setFrame 1 (360, 140, 720, 620)", "setMinimumContentSize 1 360x220"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        desktop.model.screens[0].frame = c.screen;
        desktop.model.screens[0].visibleFrame = c.visible;
        model.reset();
        desktop.panels = {};
        AppModel& app = start();
        app.show("settings");
        const auto lines = calls();
        ASSERT_GE(lines.size(), 3U);
        EXPECT_EQ(lines[1], c.minimum);
        EXPECT_EQ(lines[2], c.frame);
    }
}

// At a screen scale of 1.5 (Xft.dpi 144) a window keeps its size in points, half as large again
// in the screen's pixels, and is still fitted to the screen and kept inside it.
TEST_F(PanelsTest, AtAScreenScaleWindowsKeepTheirSizesInPointsAndStillFit) {
    desktop.panels.setScale(1.5);
    AppModel& app = start();
    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("create 1 settings \"Settings\" 1080x851", "setMinimumContentSize 1 540x330",
                                     "setFrame 1 (180, 12, 1080, 851)", "makeKeyAndOrderFront 1",
                                     "makeKeyAndOrderFront 1"));
    app.show("new-app");
    EXPECT_THAT(calls(), ElementsAre("create 2 new-app \"New web app\" 750x810", "setMinimumContentSize 2 540x330",
                                     "setFrame 2 (345, 32.5, 750, 810)", "makeKeyAndOrderFront 2",
                                     "makeKeyAndOrderFront 2"));
}

// A 1366 x 768 laptop screen at a scale of 1.25 with a 28-pixel panel at its top, and a window
// manager that frames windows with a title bar of 30 and borders of 2: the frame takes its share
// of the screen. The first panel opens before the manager framed any, and is placed again with
// its frame once it is framed; the panels after it open inside at once.
TEST_F(PanelsTest, TheWindowManagersFrameStaysInsideTheVisibleFrameToo) {
    desktop.model.screens[0].visibleFrame = {0, 0, 1366, 740};
    desktop.panels.setScale(1.25);
    AppModel& app = start();
    app.show("onboarding");
    EXPECT_THAT(calls(), ElementsAre("create 1 onboarding \"Quillbay\" 950x720", "setMinimumContentSize 1 450x275",
                                     "setFrame 1 (208, 10, 950, 720)", "makeKeyAndOrderFront 1",
                                     "makeKeyAndOrderFront 1"));
    desktop.panels.frameBy(handle("onboarding"), {2, 30, 2, 2});
    EXPECT_THAT(calls(), ElementsAre("setFrame 1 (208, 12, 950, 688)"));

    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("create 2 settings \"Settings\" 900x720", "setMinimumContentSize 2 450x275",
                                     "setFrame 2 (233, 12, 900, 688)", "makeKeyAndOrderFront 2",
                                     "makeKeyAndOrderFront 2"));
    desktop.panels.frameBy(handle("settings"), {2, 30, 2, 2});
    EXPECT_THAT(calls(), IsEmpty());

    // Framed anew (another theme), a panel the user moved stays where it is while it fits, and
    // comes in as far as it must when it does not.
    desktop.panels.userMove(handle("settings"), {100, 20, 900, 688});
    desktop.panels.frameBy(handle("settings"), {1, 24, 1, 1});
    EXPECT_THAT(calls(), IsEmpty());
    desktop.panels.userMove(handle("settings"), {100, 40, 900, 688});
    desktop.panels.frameBy(handle("settings"), {2, 30, 2, 2});
    EXPECT_THAT(calls(), ElementsAre("setFrame 2 (100, 12, 900, 688)"));
}

// A panel that fits the screen, framed where it was put, is centred again with its frame.
TEST_F(PanelsTest, APanelFramedWhereItWasPutIsCentredFrameAndAll) {
    AppModel& app = start();
    app.show("settings");
    calls();
    desktop.panels.frameBy(handle("settings"), {2, 30, 2, 2});
    EXPECT_THAT(calls(), ElementsAre("setFrame 1 (360, 113.5, 720, 620)"));
    desktop.panels.frameBy(handle("settings"), {2, 30, 2, 2});  // the same frame: nothing to do
    EXPECT_THAT(calls(), IsEmpty());
}

// While the manager builds a panel's frame, the window system may have the panel where the frame
// was first made (the screen's corner, half a frame off it): the first framing is still the
// manager's, not a move of the user's, and centres the panel with its frame.
TEST_F(PanelsTest, APanelFramedForTheFirstTimeIsCentredWhereverTheManagerHadItMeanwhile) {
    AppModel& app = start();
    app.show("settings");
    calls();
    desktop.panels.userMove(handle("settings"), {0, 250, 720, 620});
    desktop.panels.frameBy(handle("settings"), {2, 30, 2, 2});
    EXPECT_THAT(calls(), ElementsAre("setFrame 1 (360, 113.5, 720, 620)"));
    // Framed anew later, a panel the user moved stays where it is while it fits.
    desktop.panels.userMove(handle("settings"), {100, 100, 720, 620});
    desktop.panels.frameBy(handle("settings"), {1, 24, 1, 1});
    EXPECT_THAT(calls(), IsEmpty());
}

// The new-web-app form is as tall as its fields need, up to its 540 points; the other panels
// keep their sizes whatever their views could do with.
TEST_F(PanelsTest, TheNewWebAppFormIsNoTallerThanItsForm) {
    desktop.panels.naturalHeights = {{"new-app", 300.4}, {"settings", 300}};
    AppModel& app = start();
    app.show("new-app");
    EXPECT_THAT(calls(), ElementsAre("create 1 new-app \"New web app\" 500x540", "setFrame 1 (0, 0, 500, 301)",
                                     "setMinimumContentSize 1 360x220", "setFrame 1 (470, 287, 500, 301)",
                                     "makeKeyAndOrderFront 1", "makeKeyAndOrderFront 1"));
    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("create 2 settings \"Settings\" 720x620", "setMinimumContentSize 2 360x220",
                                     "setFrame 2 (360, 127.5, 720, 620)", "makeKeyAndOrderFront 2",
                                     "makeKeyAndOrderFront 2"));
    desktop.panels.userClose(handle("new-app"));
    desktop.panels.naturalHeights["new-app"] = 900;  // taller than 540: the form scrolls
    app.show("new-app");
    EXPECT_THAT(calls(), ElementsAre("create 3 new-app \"New web app\" 500x540", "setMinimumContentSize 3 360x220",
                                     "setFrame 3 (470, 167.5, 500, 540)", "makeKeyAndOrderFront 3",
                                     "makeKeyAndOrderFront 3"));
}

TEST_F(PanelsTest, WithoutScreensTheWindowSystemPlacesThePanel) {
    desktop.model.screens.clear();
    AppModel& app = start();
    EXPECT_EQ(app.fittedContentSize({1000, 700}), (port::Size{784, 584}));
    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("create 1 settings \"Settings\" 720x584", "setMinimumContentSize 1 360x220",
                                     "makeKeyAndOrderFront 1", "makeKeyAndOrderFront 1"));
}

TEST_F(PanelsTest, ClosingTheSetupWindowCompletesSetupClosingOthersDoesNot) {
    AppModel& app = start();
    app.show("settings");
    app.show("onboarding");
    calls();
    desktop.panels.userClose(handle("settings"));
    EXPECT_FALSE(app.config().general.onboardingComplete);
    EXPECT_FALSE(app.panel("settings"));
    desktop.panels.userClose(handle("onboarding"));
    EXPECT_TRUE(app.config().general.onboardingComplete);
    EXPECT_TRUE(app.panels().empty());

    // A closed panel is made anew, at its first place.
    app.show("settings");
    EXPECT_THAT(calls(), ElementsAre("create 3 settings \"Settings\" 720x620", "setMinimumContentSize 3 360x220",
                                     "setFrame 3 (360, 127.5, 720, 620)", "makeKeyAndOrderFront 3",
                                     "makeKeyAndOrderFront 3"));
}

TEST_F(PanelsTest, SetupClosedWhileQuittingOrInProbeModeStaysIncomplete) {
    {
        AppModel& app = start();
        app.show("onboarding");
        app.setQuitting();
        desktop.panels.userClose(handle("onboarding"));
        EXPECT_FALSE(app.config().general.onboardingComplete);
    }
    {
        AppModel& app = start(true);
        app.show("onboarding");
        desktop.panels.userClose(handle("onboarding"));
        EXPECT_FALSE(app.config().general.onboardingComplete);
    }
}

TEST_F(PanelsTest, ProbeModeOpensTheSetupWindowInTheBottomRightCorner) {
    AppModel& app = start(true);
    app.show("onboarding");
    EXPECT_THAT(calls(), ElementsAre("create 1 onboarding \"Quillbay\" 760x674", "setMinimumContentSize 1 360x220",
                                     "setFrame 1 (340, 100.5, 760, 674)", "makeKeyAndOrderFront 1",
                                     "setFrame 1 (652, 28, 760, 674)", "makeKeyAndOrderFront 1"));
}

TEST_F(PanelsTest, TheNextTurnsFocusSkipsAPanelClosedMeanwhile) {
    AppModel& app = start();
    app.show("settings");
    desktop.panels.userClose(handle("settings"));
    EXPECT_THAT(calls(), ElementsAre("create 1 settings \"Settings\" 720x620", "setMinimumContentSize 1 360x220",
                                     "setFrame 1 (360, 127.5, 720, 620)", "makeKeyAndOrderFront 1"));
}

TEST_F(PanelsTest, CloseMenuClosesTheTrayMenuOnly) {
    AppModel& app = start();
    app.show("settings");
    calls();
    desktop.panels.menuOpen = true;
    app.closeMenu();
    EXPECT_THAT(calls(), ElementsAre("closeMenus"));
    EXPECT_FALSE(desktop.panels.menuOpen);
    EXPECT_TRUE(desktop.panels.find(handle("settings"))->visible);
}

TEST_F(PanelsTest, PermissionPanesDoNotExistHereButTheSetupWindowStaysInFront) {
    desktop.model.accessibilityTrusted = true;
    AppModel& app = start();
    EXPECT_FALSE(app.openInputMonitoringSettings());
    app.show("onboarding");
    calls();
    EXPECT_FALSE(app.openAccessibilitySettings());
    EXPECT_TRUE(app.accessibilityOn());
    // Nothing was opened, so nothing is to be closed for the user later.
    EXPECT_FALSE(app.systemSettingsOpenedBySetup());
    EXPECT_EQ(app.settingsPlaceGeneration(), 1U);
    EXPECT_THAT(calls(), ElementsAre("orderFrontRegardless 1"));
}

TEST_F(PanelsTest, APlacementLooksForThreeSecondsAndANewerOneTakesOver) {
    AppModel& app = start();
    app.placeSetupBesideSystemSettings();  // no setup window: nothing
    EXPECT_EQ(app.settingsPlaceGeneration(), 0U);
    app.show("onboarding");
    calls();

    app.placeSetupBesideSystemSettings();
    desktop.advance(1.1);  // looks at 0, 0.2, ... 1.0
    EXPECT_EQ(calls().size(), 6U);

    app.placeSetupBesideSystemSettings();  // at 1.1; the first generation's look at 1.2 stops
    EXPECT_THAT(calls(), ElementsAre("orderFrontRegardless 1"));
    desktop.advance(0.25);
    EXPECT_THAT(calls(), ElementsAre("orderFrontRegardless 1"));

    desktop.advance(3);
    EXPECT_FALSE(calls().empty());
    desktop.advance(5);  // past the deadline: no more looks
    EXPECT_THAT(calls(), IsEmpty());
    EXPECT_EQ(app.settingsPlaceGeneration(), 2U);
}

TEST_F(PanelsTest, TheSetupWindowMovesBesideTheAnchorOnTheAnchorsScreen) {
    AppModel& app = start();
    app.moveSetupWindow({2100, 300, 400, 500});  // no setup window: nothing
    app.show("onboarding");
    calls();
    app.moveSetupWindow({2100, 300, 400, 500});  // centre on the side screen
    EXPECT_THAT(calls(), ElementsAre("setFrame 1 (2516, 126, 760, 674)", "orderFrontRegardless 1"));
    app.bringSetupToFront();
    EXPECT_THAT(calls(), ElementsAre("makeKeyAndOrderFront 1"));
}

}  // namespace
TEST_F(PanelsTest, EachWindowShowsItsOwnMessagesAndANewFormStartsClean) {
    AppModel& app = start();
    app.show("settings");
    desktop.runUntilIdle();
    // A refusal in Settings belongs to Settings.
    app.setNativeHotkey("ctrl+opt+cmd+space", "com.example.editor");
    EXPECT_EQ(app.banner(), "Ctrl+Alt+Super+Space is used by Quillbay itself.");
    EXPECT_EQ(app.bannerOrigin(), "settings");
    EXPECT_TRUE(app.bannerShownIn("settings"));
    app.show("new-app");
    desktop.runUntilIdle();
    EXPECT_FALSE(app.bannerShownIn("new-app"));

    // The form's own message shows in the form and goes when the form is opened anew.
    app.setBannerFrom("new-app", "Enter a web address.");
    EXPECT_TRUE(app.bannerShownIn("new-app"));
    EXPECT_FALSE(app.bannerShownIn("settings"));
    desktop.panels.userClose(handle("new-app"));
    app.show("new-app");
    EXPECT_EQ(app.banner(), "");

    // What no window asked for (a chord) shows in the windows open at the time, and says so
    // at the press; a window opened after it starts clean of it.
    desktop.panels.userClose(handle("new-app"));
    app.cycleLayouts();
    EXPECT_EQ(app.bannerOrigin(), "");
    EXPECT_EQ(app.overlay().notice(), "No saved layouts. Save one with: quillbay layout save <name>");
    EXPECT_TRUE(app.bannerShownIn("settings"));
    app.show("new-app");
    desktop.runUntilIdle();
    EXPECT_EQ(app.banner(), "No saved layouts.");
    EXPECT_FALSE(app.bannerShownIn("new-app"));
    EXPECT_TRUE(app.bannerShownIn("settings"));
    app.cycleLayouts();  // pressed again while the form is open: it shows there too
    EXPECT_TRUE(app.bannerShownIn("new-app"));

    // The app's standing state (config.toml unreadable) shows in every window, old or new.
    desktop.panels.userClose(handle("new-app"));
    writeConfig("version = 1\n[general\n");
    app.reloadFromDisk();
    EXPECT_EQ(app.banner(), "config.toml could not be read. The last good copy is still in use.");
    app.show("new-app");
    desktop.runUntilIdle();
    EXPECT_TRUE(app.bannerShownIn("new-app") && app.bannerShownIn("settings"));
}

}  // namespace qb::test
