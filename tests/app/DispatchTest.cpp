// Dispatch on the simulated desktop: a chord down to the animated window writes, the arrange
// layer with its bare keys and panel, the leader key, the built-in tokens and app hot keys.
#include <gmock/gmock.h>

#include <functional>

#include "AppModelFixture.h"
#include "core/tile/TileMotion.h"

namespace qb::test {
namespace {

using namespace qb::sim::fixture;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DispatchTest : public AppModelFixture {};

TEST_F(DispatchTest, FillChordGlidesTheFocusedWindowIntoItsGappedFrame) {
    config.general.animateTiles = true;
    config.general.tileGap = 10;
    start();
    desktop.log.clear();

    chord("ctrl+opt+cmd+f");
    EXPECT_THAT(desktop.log.lines("Hotkey"), Contains("fire token=tile:fill"));
    desktop.advance(TileMotion::duration + 0.2);

    // Intermediate steps on the workers, then exactly the gapped fill frame.
    std::vector<std::string> positions;
    for (const auto& line : writes()) {
        if (line.rfind("worker win:11 AXPosition", 0) == 0) positions.push_back(line);
    }
    ASSERT_GT(positions.size(), 3u);
    EXPECT_EQ(positions.back(), "worker win:11 AXPosition (10, 35)");
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{10, 35, 1420, 855}));
    EXPECT_FALSE(model->animator().isAnimating());
    // Nothing else moved.
    EXPECT_EQ(desktop.frameOf(todoWindow), (port::Rect{200, 100, 800, 600}));
}

TEST_F(DispatchTest, ArrangeLayerOpensWithPanelTakesBareKeysAndCloses) {
    AppModel& app = start();
    EXPECT_FALSE(tapKey("f"));  // layer closed: typing passes through

    chord("ctrl+opt+cmd+space");
    EXPECT_TRUE(app.arrangeLayer());
    EXPECT_EQ(desktop.overlays.of(port::SurfaceKind::panel, true).size(), 1u);
    EXPECT_FALSE(app.overlay().fallback());
    EXPECT_GT(changes, 0);

    EXPECT_TRUE(tapKey("f"));  // fill, and the layer stays open
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 1440, 875}));
    run(TapAction::tile(TileAction::move(Direction::left)));
    EXPECT_EQ(desktop.frameOf(notesWindow).x, -115);  // fill has no neighbour: nudged 115.2, on whole pixels
    EXPECT_TRUE(app.arrangeLayer());

    EXPECT_TRUE(tapKey("escape"));
    EXPECT_FALSE(app.arrangeLayer());
    EXPECT_THAT(desktop.overlays.of(port::SurfaceKind::panel, true), IsEmpty());
    EXPECT_FALSE(tapKey("f"));

    // The layer's own chord toggles it as well.
    chord("ctrl+opt+cmd+space");
    EXPECT_TRUE(app.arrangeLayer());
    chord("ctrl+opt+cmd+space");
    EXPECT_FALSE(app.arrangeLayer());
}

TEST_F(DispatchTest, ExitWhileClosedHidesAndRebindsAndStaysClosed) {
    AppModel& app = start();
    desktop.log.clear();
    run(TapAction::tile(TileAction::exit()));
    EXPECT_FALSE(app.arrangeLayer());
    EXPECT_THAT(desktop.overlays.of(port::SurfaceKind::panel, true), IsEmpty());
    // The chords were handed to the centre again (nothing changed for it).
    EXPECT_THAT(desktop.log.lines("Hotkey"), ElementsAre("apply unchanged, 31 chords still registered"));
}

TEST_F(DispatchTest, PanelShowsFallbackWhenTheTapCannotRun) {
    desktop.model.inputMonitoring = false;
    AppModel& app = start();
    EXPECT_FALSE(app.inputMonitoringOn());
    app.toggleArrangeLayer();
    desktop.runUntilIdle();
    EXPECT_TRUE(app.overlay().fallback());

    // Granted later: the census starts the tap, rebinds, and the bare keys work.
    desktop.model.inputMonitoring = true;
    app.census();
    desktop.runUntilIdle();
    EXPECT_TRUE(app.inputMonitoringOn());
    EXPECT_FALSE(app.overlay().fallback());
    EXPECT_TRUE(tapKey("f"));
}

TEST_F(DispatchTest, LeaderChordBringsTheAppForward) {
    config.general.leaderKey = "f13";
    config.hotkeys = {{"leader+t", "com.example.terminal"}};
    start();
    EXPECT_TRUE(tapKey("f13"));
    EXPECT_TRUE(tapKey("t"));
    EXPECT_THAT(writes(), ElementsAre("main app:103 activate"));
    EXPECT_EQ(desktop.model.focusedWindow, shellWindow);
}

TEST_F(DispatchTest, TokensOutsideTheBuiltInsAreAppHotkeys) {
    AppModel& app = start();
    run(TapAction::token("quillbay.layout"));
    EXPECT_EQ(app.banner(), "No saved layouts.");
    // Told at the press, with how to save one.
    EXPECT_EQ(app.overlay().notice(), "No saved layouts. Save one with: quillbay layout save <name>");
    EXPECT_FALSE(app.bannerIsSuccess());

    run(TapAction::token("quillbay.arrange-layerX"));
    EXPECT_EQ(app.banner(), "Quillbay could not find quillbay.arrange-layerX.");
    EXPECT_FALSE(app.arrangeLayer());
    EXPECT_THAT(writes(), IsEmpty());
}

// An app hotkey whose app cannot be found or started says so at the press, in the notice
// toast, not only later in the tray menu's banner.
// A chord's failure is the result of that press: the banner (the tray menu's result line) shows
// it until the next action, while a standing banner about the app's state stays.
TEST_F(DispatchTest, AChordsFailureLastsUntilTheNextAction) {
    AppModel& app = start();
    run(TapAction::token("quillbay.layout"));
    EXPECT_EQ(app.banner(), "No saved layouts.");
    run(TapAction::token("quillbay.arrange-layer"));
    EXPECT_TRUE(app.arrangeLayer());
    EXPECT_EQ(app.banner(), "");
    run(TapAction::token("quillbay.layout"));
    EXPECT_EQ(app.banner(), "No saved layouts.");
    run(TapAction::tile(TileAction::exit()));
    EXPECT_EQ(app.banner(), "");

    app.setBanner("config.toml could not be read.", [] { return true; });
    run(TapAction::token("quillbay.arrange-layer"));
    EXPECT_EQ(app.banner(), "config.toml could not be read.");
}

TEST_F(DispatchTest, AnAppHotkeyThatCannotLaunchSaysSoAtThePress) {
    config.hotkeys = {{"ctrl+opt+9", "org.example.Missing"}, {"ctrl+opt+8", "com.example.mail"}};
    AppModel& app = start();
    chord("ctrl+opt+9");
    EXPECT_EQ(app.banner(), "Quillbay could not find org.example.Missing.");
    EXPECT_EQ(app.overlay().notice(), "Quillbay could not find org.example.Missing.");

    desktop.model.openApplicationSucceeds = false;
    chord("ctrl+opt+8");
    EXPECT_EQ(app.banner(), "Quillbay could not start com.example.mail.");
    EXPECT_EQ(app.overlay().notice(), "Quillbay could not start com.example.mail.");
    EXPECT_THAT(writes(), ElementsAre("main none openApplication \"/Applications/Mail.app\" -> failure"));
}

// Two windows of one app on the same spot: the hotkey cycles from the focused one itself, not
// from the first window found at its place.
TEST_F(DispatchTest, RegressionAppHotkeyCyclesFromTheFocusedWindowWhenTwoShareAFrame) {
    config.general.cycleWindows = true;
    config.hotkeys = {{"ctrl+opt+9", "com.example.editor"}};
    desktop.window(notesWindow).frame = port::Rect{200, 100, 800, 600};
    desktop.window(todoWindow).frame = port::Rect{200, 100, 800, 600};
    desktop.focus(todoWindow);
    start();
    chord("ctrl+opt+9");
    EXPECT_THAT(writes(), ElementsAre("main win:11 AXMain true", "main win:11 AXRaise", "main app:101 activate"));
}

struct FocusCase {
    const char* name;
    std::string bundle;
    bool cycle;
    bool hideOnRepeat;
    std::int64_t focus;
    std::vector<std::string> writes;
};

// The writes of one press of an app hotkey bound to `c.bundle`, on a fresh standard desktop
// that `extra` may add to.
std::vector<std::string> writesOfAPress(const FocusCase& c, const std::string& home,
                                        const std::function<void(sim::SimDesktop&)>& extra = {}) {
    sim::SimDesktop fresh;
    populateStandardDesktop(fresh);
    if (extra) extra(fresh);
    fresh.focus(c.focus);
    QuillbayConfig cfg;
    cfg.general.cycleWindows = c.cycle;
    cfg.general.hideOnRepeat = c.hideOnRepeat;
    cfg.hotkeys = {{"ctrl+opt+9", c.bundle}};
    AppModel app(fresh.ports(), cfg, {UserFolders(home)});
    fresh.runUntilIdle();
    fresh.journal.clear();
    EXPECT_TRUE(fresh.hotKeys.pressKey(25, 6144));  // 9
    fresh.runUntilIdle();
    EXPECT_TRUE(fresh.hotKeys.releaseKey(25, 6144));
    fresh.runUntilIdle();
    return fresh.journalLines();
}

TEST_F(DispatchTest, AppHotkeyLaunchesFocusesCyclesOrHides) {
    const std::vector<FocusCase> cases = {
        {"not running: launch", "com.example.mail", true, false, notesWindow,
         {"main none openApplication \"/Applications/Mail.app\""}},
        {"running, not frontmost: activate", "com.example.terminal", true, false, notesWindow,
         {"main app:103 activate"}},
        {"frontmost, cycle: next window right", "com.example.editor", true, false, notesWindow,
         {"main win:12 AXMain true", "main win:12 AXRaise", "main app:101 activate"}},
        {"frontmost, cycle wraps to the leftmost", "com.example.editor", true, false, todoWindow,
         {"main win:11 AXMain true", "main win:11 AXRaise", "main app:101 activate"}},
        {"frontmost, one window, hide on repeat", "com.example.terminal", true, true, shellWindow,
         {"main app:103 hide"}},
        {"frontmost, no cycle, no hide: focus", "com.example.editor", false, false, notesWindow,
         {"main app:101 activate"}},
    };
    for (const auto& c : cases) EXPECT_EQ(writesOfAPress(c, home), c.writes) << c.name;
}

// xterm runs a process per window: the hotkey brings forward the process whose window is in
// front, and hiding hides every window of the app.
TEST_F(DispatchTest, AppHotkeyActsOnTheWholeAppWhenItRunsAProcessPerWindow) {
    const std::vector<FocusCase> cases = {
        {"not frontmost: its front window's process", xtermApp, true, false, notesWindow, {"main app:202 activate"}},
        {"frontmost, no cycle: the focused one's process", xtermApp, false, false, 43, {"main app:203 activate"}},
        {"frontmost, hide on repeat: every process", xtermApp, false, true, 43,
         {"main app:201 hide", "main app:202 hide", "main app:203 hide"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writesOfAPress(c, home, [](sim::SimDesktop& desktop) { addXterms(desktop); }), c.writes) << c.name;
    }
}

// Regression: the cycle kept the stacking order for windows at the same x, and each press
// changes the stacking, so two xterms of one column traded places at every press and the
// others were never reached. Every window now comes in turn, left to right, top to bottom.
TEST_F(DispatchTest, RegressionAppHotkeyCycleReachesEveryWindowWhenTwoShareAColumn) {
    struct Case {
        const char* name;
        std::vector<port::Rect> frames;  // window 41 + i of xterm process 201 + i
        std::vector<std::int64_t> order;  // the windows left to right, top to bottom
    };
    const std::vector<Case> cases = {
        {"three, two sharing the right column",
         {{0, 25, 720, 875}, {720, 25, 720, 437}, {720, 462, 720, 438}},
         {41, 42, 43}},
        {"four, two columns of two",
         {{720, 462, 720, 438}, {0, 25, 720, 437}, {720, 25, 720, 437}, {0, 462, 720, 438}},
         {42, 44, 43, 41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimDesktop fresh;
        populateStandardDesktop(fresh);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            const auto pid = static_cast<std::int32_t>(201 + i);
            fresh.addApp(pid, xtermApp, "XTerm");
            fresh.addWindow(pid, sim::fixture::makeWindow(static_cast<std::int64_t>(41 + i), "xterm", c.frames[i]));
        }
        // The second of the column's pair in front and focused: the press that failed.
        fresh.focus(c.order[1]);
        QuillbayConfig cfg;
        cfg.general.cycleWindows = true;
        cfg.hotkeys = {{"ctrl+opt+9", xtermApp}};
        AppModel app(fresh.ports(), cfg, {UserFolders(home)});
        fresh.runUntilIdle();

        std::vector<std::int64_t> reached;
        for (std::size_t press = 0; press < 2 * c.order.size(); ++press) {
            ASSERT_TRUE(fresh.hotKeys.pressKey(25, 6144));  // 9
            fresh.runUntilIdle();
            ASSERT_TRUE(fresh.hotKeys.releaseKey(25, 6144));
            fresh.runUntilIdle();
            reached.push_back(fresh.model.focusedWindow.value_or(0));
        }
        std::vector<std::int64_t> expected;
        for (std::size_t press = 0; press < 2 * c.order.size(); ++press) {
            expected.push_back(c.order[(press + 2) % c.order.size()]);
        }
        EXPECT_EQ(reached, expected);
    }
}

TEST_F(DispatchTest, NewConfigurationRebindsItsChords) {
    AppModel& app = start();
    QuillbayConfig next = app.config();
    next.general.layoutHotkey = "ctrl+opt+y";
    next.hotkeys = {{"not a chord", "com.example.browser"}, {"ctrl+opt+t", "com.example.terminal"}};
    app.setConfig(next);
    EXPECT_FALSE(desktop.hotKeys.pressKey(35, 6400));  // ctrl+opt+cmd+p is free again
    chord("ctrl+opt+y");
    EXPECT_EQ(app.banner(), "No saved layouts.");
    chord("ctrl+opt+t");
    EXPECT_THAT(writes(), ElementsAre("main app:103 activate"));
}

TEST_F(DispatchTest, ListenersHearChangesUntilUnsubscribed) {
    AppModel& app = start();
    int heard = 0;
    const auto id = app.subscribe([&] { ++heard; });
    app.toggleArrangeLayer();
    EXPECT_EQ(heard, 1);
    app.unsubscribe(id);
    app.toggleArrangeLayer();
    EXPECT_EQ(heard, 1);
}

TEST_F(DispatchTest, ProbeModeSetsNothingUp) {
    start(true);
    EXPECT_TRUE(desktop.hotKeys.registrations().empty());
    EXPECT_FALSE(desktop.keyTap.hasLiveTap());
    EXPECT_EQ(desktop.mainLoop.liveTimerCount(), 0u);
}

}  // namespace
}  // namespace qb::test
