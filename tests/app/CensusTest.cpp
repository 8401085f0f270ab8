// The census on the simulated desktop: seeding, new windows placed by pending snap, rule,
// web-app tile and auto-tile, the snap command, the web-app location and the grant file.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "AppModelFixture.h"
#include "core/base/QuillbayError.h"

namespace qb::test {
namespace {

using namespace qb::sim::fixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int32_t mailPid = 105;

class CensusTest : public AppModelFixture {
protected:
    // Runs the census timer once (1.2 s on the manual clock).
    void tick() { desktop.advance(AppModel::censusInterval); }

    std::string appsFolder() const { return home + "/.local/share/quillbay/apps"; }

    void makeBundle(const std::string& path) { std::filesystem::create_directories(path); }
};

TEST_F(CensusTest, WindowsOpenAtStartAreNeverPlacedLaterOnesAlternateSides) {
    config.general.autoTile = true;
    AppModel& app = start();
    tick();
    EXPECT_TRUE(app.seededCensus());
    EXPECT_EQ(app.seenWindows(), (std::set<std::string>{"cg:11", "cg:12", "cg:21", "cg:31"}));
    EXPECT_THAT(writes(), IsEmpty());

    const auto a = open(terminalPid, "two", {100, 100, 500, 400});
    const auto b = open(browserPid, "tab", {1500, 0, 500, 400});  // opened on the side screen
    tick();
    const auto c = open(editorPid, "three", {300, 300, 500, 400});
    const auto tiny = open(editorPid, "palette", {300, 300, 79, 400});
    tick();
    // Listing order is the apps' launch order: the browser's window comes first.
    EXPECT_EQ(desktop.frameOf(b), (port::Rect{1440, -150, 960, 1050}));  // tiled on its own screen
    EXPECT_EQ(desktop.frameOf(a), (port::Rect{720, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(c), (port::Rect{0, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(tiny), (port::Rect{300, 300, 79, 400}));

    // A window that grows to a tileable size is new on the next tick; one that leaves the
    // listing and comes back is placed again.
    desktop.window(tiny).frame = port::Rect{300, 300, 80, 400};
    desktop.window(a).minimized = true;
    tick();
    EXPECT_EQ(desktop.frameOf(tiny), (port::Rect{720, 25, 720, 875}));
    desktop.window(a).minimized = false;
    tick();
    EXPECT_EQ(desktop.frameOf(a), (port::Rect{0, 25, 720, 875}));
    EXPECT_TRUE(app.autoTileSide());
}

TEST_F(CensusTest, PlacementOrderIsPendingSnapRuleWebAppTileThenAutoTile) {
    config.general.autoTile = true;
    config.rules = {{"bad", "com.example.mail", std::nullopt, std::string("Draft"), "sideways", std::nullopt},
                    {"term", "com.example.terminal", std::nullopt, std::string("^logs"), "top-half", 2}};
    WebAppRecord web;
    web.slug = "mail";
    web.spec.url = "https://mail.example";
    web.spec.name = "Mail";
    web.spec.bundleIdentifier = "com.example.mail";
    web.spec.tile = "bottom-half";
    config.apps = {web};
    AppModel& app = start();
    tick();

    // The mail app is installed but not running: the snap waits for its first window.
    app.snap("com.example.mail", TileSlot::rightThird, std::nullopt);
    EXPECT_THAT(writes(), ElementsAre("main none openApplication \"/Applications/Mail.app\""));
    EXPECT_EQ(app.pendingSnap().at("com.example.mail"), (AppModel::PendingSnap{TileSlot::rightThird, std::nullopt}));

    desktop.addApp(mailPid, "com.example.mail", "Mail");
    const auto first = open(mailPid, "Inbox", {100, 100, 500, 400});
    tick();
    EXPECT_EQ(desktop.frameOf(first), (port::Rect{960, 25, 480, 875}));
    EXPECT_TRUE(app.pendingSnap().empty());

    // The second window skips the used-up snap; its rule's tile is no slot, so the web
    // app's tile applies. The terminal's rule sends its window to the side screen.
    const auto second = open(mailPid, "Draft 1", {100, 100, 500, 400});
    const auto logs = open(terminalPid, "logs", {100, 100, 500, 400});
    const auto other = open(terminalPid, "other", {100, 100, 500, 400});
    tick();
    EXPECT_EQ(desktop.frameOf(second), (port::Rect{0, 463, 1440, 437}));  // the bottom half on whole pixels
    EXPECT_EQ(desktop.frameOf(logs), (port::Rect{1440, -150, 1920, 525}));
    EXPECT_EQ(desktop.frameOf(other), (port::Rect{0, 25, 720, 875}));  // auto-tile, first side
}

// The installed entries name each window's app; they are read on a worker before the first
// census, so the app answers meanwhile without having read them. A launch before that census
// takes stock of the windows first: its app's window still counts as new.
TEST_F(CensusTest, TheFirstCensusWaitsForTheEntriesReadOnAWorker) {
    const std::string folder = home + "/applications";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/org.example.Viewer.desktop") << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer\n";
    // Written a while ago: an entry of the last moment is read on every look.
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::filesystem::last_write_time(folder + "/org.example.Viewer.desktop", before);
    std::filesystem::last_write_time(folder, before);
    desktop.apps.setFolders({folder});
    const auto begin = [&] {
        model = std::make_unique<AppModel>(ports, config, AppModel::Options{UserFolders(home), false});
        desktop.mainLoop.runUntilIdle();
    };
    begin();
    EXPECT_EQ(desktop.apps.entriesRead(), 0u);
    EXPECT_FALSE(model->seededCensus());
    EXPECT_EQ(model->handleRPC({"ping"}).message, "ok");
    // The census timer fires while the worker's read is still to come: it leaves the listing,
    // and the entries, to the worker.
    desktop.clock.advance(AppModel::censusInterval);
    desktop.mainLoop.runUntilIdle();
    EXPECT_EQ(desktop.apps.entriesRead(), 0u);
    EXPECT_FALSE(model->seededCensus());
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.apps.entriesRead(), 1u);
    EXPECT_EQ(model->seenWindows(), (std::set<std::string>{"cg:11", "cg:12", "cg:21", "cg:31"}));

    begin();
    desktop.model.launchedPid = 900;
    desktop.model.installedApps["com.example.top"] = "/usr/share/applications/top.desktop";
    model->snap("com.example.top", TileSlot::rightHalf, std::nullopt);
    desktop.addApp(900, "org.example.Terminal", "Terminal");
    const auto shown = open(900, "top", {100, 100, 500, 400});
    tick();
    EXPECT_EQ(desktop.frameOf(shown), (port::Rect{720, 25, 720, 875}));
}

TEST_F(CensusTest, SnapPlacesARunningAppAtOnceAndRefusesAnUnknownOne) {
    AppModel& app = start();
    app.snap("com.example.terminal", TileSlot::leftHalf, 2);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{1440, -150, 960, 1050}));
    // Without a display the window stays on the screen it is on, wherever the focus is.
    app.snap("com.example.terminal", TileSlot::rightHalf, std::nullopt);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{2400, -150, 960, 1050}));
    // Display 3 does not exist: the main screen.
    app.snap("com.example.terminal", TileSlot::leftHalf, 3);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{0, 25, 720, 875}));

    try {
        app.snap("com.example.nothing", TileSlot::fill, std::nullopt);
        FAIL() << "no error";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.code, "not_found");
        EXPECT_EQ(error.message, "No app with app id com.example.nothing.");
    }
    EXPECT_TRUE(app.pendingSnap().empty());

    // Found but not started: the command says so, and no snap waits for a window that will not come.
    desktop.model.openApplicationSucceeds = false;
    try {
        app.snap("com.example.mail", TileSlot::fill, std::nullopt);
        FAIL() << "no error";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.code, "failed");
        EXPECT_EQ(error.message, "Quillbay could not start com.example.mail.");
    }
    EXPECT_TRUE(app.pendingSnap().empty());
}

// xterm runs a process per window: the tile takes the app's window in front, and a saved layout
// keeps where that window is, not the app's oldest.
TEST_F(CensusTest, ATileAndASavedLayoutTakeTheFrontWindowOfAnAppWithAProcessPerWindow) {
    addXterms(desktop);
    AppModel& app = start();
    app.snap(xtermApp, TileSlot::bottomLeft, std::nullopt);
    desktop.runUntilIdle();
    EXPECT_EQ(desktop.frameOf(42), (port::Rect{0, 463, 720, 437}));
    EXPECT_EQ(desktop.frameOf(41), (port::Rect{0, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(43), (port::Rect{720, 25, 720, 875}));

    const Layout layout = app.captureLayout("Desk");
    const auto xterm = std::find_if(layout.assignments.begin(), layout.assignments.end(),
                                    [](const LayoutAssignment& a) { return a.target == xtermApp; });
    ASSERT_NE(xterm, layout.assignments.end());
    EXPECT_EQ(xterm->tile, "bottom-left");
}

// A chord's launch waits for the app's first window: one that comes (or one of the process the
// launch started, like a terminal running the app) ends the wait quietly; none within the wait
// is told in a notice, and a snap left waiting goes with it.
TEST_F(CensusTest, ALaunchWaitsForTheAppsWindowAndSaysWhenNoneCame) {
    AppModel& app = start();
    tick();
    app.focusBundle("com.example.mail");
    desktop.addApp(mailPid, "com.example.mail", "Mail");
    open(mailPid, "Inbox", {100, 100, 500, 400});
    desktop.advance(AppModel::chordLaunchWait + 1);
    EXPECT_EQ(app.overlay().notice(), "");

    // Started by pid 900, whose window goes by another name: the snap places it all the same.
    desktop.model.launchedPid = 900;
    desktop.model.installedApps["com.example.top"] = "/usr/share/applications/top.desktop";
    app.snap("com.example.top", TileSlot::rightHalf, std::nullopt);
    desktop.addApp(900, "org.example.Terminal", "Terminal");
    const auto shown = open(900, "top", {100, 100, 500, 400});
    tick();
    EXPECT_EQ(desktop.frameOf(shown), (port::Rect{720, 25, 720, 875}));

    desktop.model.launchedPid = 901;
    app.focusBundle("com.example.top");
    app.snap("com.example.top", TileSlot::leftHalf, std::nullopt);
    desktop.advance(AppModel::chordLaunchWait - 1);
    EXPECT_EQ(app.overlay().notice(), "");
    desktop.advance(1);
    EXPECT_EQ(app.overlay().notice(), "Quillbay started com.example.top, but it showed no window within 15 seconds.");
    EXPECT_TRUE(app.pendingSnap().empty());
}

// A started program that ends with an error before it shows a window (a web app's host that
// refuses to start) is told as such at the next census tick, and the snap waiting for it goes;
// one that ends with status 0 may have handed its window to a process already running, and is
// waited for to the end.
TEST_F(CensusTest, ALaunchWhoseProgramEndsBeforeAWindowSaysHowItEnded) {
    struct Case {
        const char* name;
        port::ProgramPort::ProcessEnd end;
        double told;  // seconds after the press
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"status 3", {false, 3}, AppModel::censusInterval,
         "Quillbay started com.example.top, but it ended (status 3) before it showed a window."},
        {"signal 9", {true, 9}, AppModel::censusInterval,
         "Quillbay started com.example.top, but it ended (signal 9) before it showed a window."},
        {"status 0", {false, 0}, 13 * AppModel::censusInterval,
         "Quillbay started com.example.top, but it showed no window within 15 seconds."},
    };
    AppModel& app = start();
    tick();
    desktop.model.installedApps["com.example.top"] = "/usr/share/applications/top.desktop";
    std::int32_t pid = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.model.launchedPid = ++pid;
        app.focusBundle("com.example.top");
        app.snap("com.example.top", TileSlot::leftHalf, std::nullopt);
        desktop.programs.endings[pid] = c.end;
        desktop.advance(c.told - AppModel::censusInterval);
        EXPECT_EQ(app.overlay().notice(), "");
        tick();
        EXPECT_EQ(app.overlay().notice(), c.sentence);
        EXPECT_EQ(app.banner(), c.sentence);
        EXPECT_TRUE(app.pendingSnap().empty());
        desktop.advance(13 * AppModel::censusInterval);  // past every wait, on a tick again
    }
}

// A terminal program runs in the terminal, and many terminals show its window from a server
// process of theirs, not from the process started: the window carries the launch's startup id
// instead. The tile takes that window; another new window of the terminal, with no id or the
// id of another launch (an earlier one too), stays where it opened.
TEST_F(CensusTest, ATerminalProgramsWindowIsKnownByTheLaunchsStartupId) {
    const std::string folder = home + "/applications";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/qb-watch.desktop")
        << "[Desktop Entry]\nType=Application\nName=Qb Watch\nExec=sleep 600\nTerminal=true\n";
    desktop.apps.setFolders({folder});
    desktop.model.installedApps["qb-watch"] = folder + "/qb-watch.desktop";
    desktop.programs.onPath["x-terminal-emulator"] = "/usr/bin/x-terminal-emulator";
    desktop.programs.spawnedPid = 900;  // the terminal's client, which hands the window over
    AppModel& app = start();
    tick();

    app.snap("qb-watch", TileSlot::leftHalf, std::nullopt);
    EXPECT_THAT(desktop.programs.spawned,
                ElementsAre(std::vector<std::string>{"/usr/bin/x-terminal-emulator", "-e", "sleep", "600"}));
    ASSERT_THAT(desktop.programs.startupIds, ElementsAre("sim-start-1"));
    desktop.addApp(950, "org.example.Terminal", "Terminal");  // its server
    // A window of the server's that carries `id` as its startup id.
    const auto showWithId = [&](std::string title, port::Rect frame, std::string id) {
        sim::SimWindow window = makeWindow(0, std::move(title), frame);
        window.startupId = std::move(id);
        return desktop.addWindow(950, window);
    };
    const auto plain = desktop.addWindow(950, makeWindow(0, "plain", {120, 120, 500, 400}));
    const auto other = showWithId("another", {100, 100, 500, 400}, "launcher-7_TIME100");
    const auto ours = showWithId("sleep", {140, 140, 500, 400}, "sim-start-1");
    tick();
    EXPECT_EQ(desktop.frameOf(ours), (port::Rect{0, 25, 720, 875}));
    EXPECT_EQ(desktop.frameOf(plain), (port::Rect{120, 120, 500, 400}));
    EXPECT_EQ(desktop.frameOf(other), (port::Rect{100, 100, 500, 400}));
    EXPECT_TRUE(app.pendingSnap().empty());

    // The next launch goes by its own id alone: a window carrying the earlier one (which any
    // program can read off the earlier window) stays where it opened.
    app.snap("qb-watch", TileSlot::rightHalf, std::nullopt);
    ASSERT_THAT(desktop.programs.startupIds, ElementsAre("sim-start-1", "sim-start-2"));
    const auto replayed = showWithId("replaying", {160, 160, 500, 400}, "sim-start-1");
    tick();
    const auto second = showWithId("sleep", {180, 180, 500, 400}, "sim-start-2");
    tick();
    EXPECT_EQ(desktop.frameOf(replayed), (port::Rect{160, 160, 500, 400}));
    EXPECT_EQ(desktop.frameOf(second), (port::Rect{720, 25, 720, 875}));
}

TEST_F(CensusTest, WebAppLocationIsTheExistingBundleDirectlyInTheAppsFolder) {
    auto record = [](std::string slug, std::string name, std::string bundle) {
        WebAppRecord r;
        r.slug = std::move(slug);
        r.spec.url = "https://example.com";
        r.spec.name = std::move(name);
        r.spec.bundleIdentifier = std::move(bundle);
        return r;
    };
    config.apps = {record("notes", "Notes", "web.notes"), record("notes2", "Notes Two", "web.notes"),
                   record("evil", "../../Evil", "web.evil"), record("dots", "..", "web.dots")};
    makeBundle(appsFolder() + "/Notes Two.app");
    makeBundle(home + "/Evil.app");  // where a name with slashes would lead
    AppModel& app = start();

    EXPECT_EQ(app.url("com.example.mail"), "/Applications/Mail.app");
    EXPECT_EQ(app.url("web.notes"), std::nullopt);  // first record's bundle is gone
    EXPECT_EQ(app.url("web.evil"), std::nullopt);
    EXPECT_EQ(app.url("web.dots"), std::nullopt);
    makeBundle(appsFolder() + "/Notes.app");
    makeBundle(appsFolder() + "/..-..-Evil.app");
    EXPECT_EQ(app.url("web.notes"), appsFolder() + "/Notes.app");
    EXPECT_EQ(app.url("web.evil"), appsFolder() + "/..-..-Evil.app");

    app.openBundle("web.dots");
    EXPECT_EQ(app.banner(), "Quillbay could not find web.dots.");
    app.openBundle("web.notes");
    EXPECT_THAT(writes(), ElementsAre("main none openApplication \"" + appsFolder() + "/Notes.app\""));
}

TEST_F(CensusTest, PermissionPollWritesTheGrantOnceAndWaitsForAccess) {
    desktop.model.accessibilityTrusted = false;
    AppModel& app = start();
    const std::string grant = home + "/.local/share/quillbay/accessibility-grant.txt";
    tick();
    EXPECT_FALSE(app.accessibilityOn());
    EXPECT_FALSE(app.seededCensus());
    EXPECT_FALSE(std::filesystem::exists(grant));

    // Access granted: the first tick seeds; windows opened while it was missing are old news.
    desktop.model.accessibilityTrusted = true;
    const int before = changes;
    tick();
    EXPECT_TRUE(app.accessibilityOn());
    EXPECT_GT(changes, before);
    EXPECT_TRUE(app.seededCensus());
    std::ifstream in(grant);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1.0.2\n");

    // Not rewritten while it names the running build.
    std::filesystem::last_write_time(grant, std::filesystem::file_time_type{});
    tick();
    EXPECT_EQ(std::filesystem::last_write_time(grant), std::filesystem::file_time_type{});

    // Nor read again once it named this build: the census costs no disk access at rest.
    std::ofstream(grant, std::ios::trunc) << "0.9\n";
    tick();
    std::ifstream again(grant);
    std::stringstream later;
    later << again.rdbuf();
    EXPECT_EQ(later.str(), "0.9\n");
}

}  // namespace
}  // namespace qb::test
