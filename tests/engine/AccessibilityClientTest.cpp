// Window listing and its filters, focus and front window, one-to-one ids, screens and the
// frame write, on the simulated desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/AccessibilityClient.h"
#include "engine/ForwardingAccessibility.h"
#include "engine/ForwardingWindowServer.h"
#include "platform/sim/SimFixture.h"

namespace qb {
namespace {

using namespace sim::fixture;
using sim::SimDesktop;

// Keeps the listing's order, so comparing the result with a vector checks both which windows are
// listed and where each one stands.
std::vector<std::string> ids(const std::vector<LiveWindow>& windows) {
    std::vector<std::string> out;
    for (const auto& w : windows) out.push_back(w.id);
    return out;
}

// Each test gets a fresh fixture, and with it a fresh desktop. The client is built before the test
// body runs, so the changes a test then makes to the desktop must show up in the client's next
// call.
class AccessibilityClientTest : public sim::SimFixture {
protected:
    // Turns a window number into the element handle that the client reports and that the writes
    // take.
    port::AxElement win(std::int64_t number) { return desktop.windowElement(number); }
    // Built from the base class's ports, which exist before this member is initialised.
    AccessibilityClient client{ports};
};

TEST_F(AccessibilityClientTest, ListsTileableWindowsByApplicationThenWindowOrder) {
    // The ids are "cg:" followed by the window number, and a frame's y grows downwards from the
    // top of the primary screen. That is why the browser window, on a side screen that reaches
    // higher than the primary one, has y -80.
    const std::vector<LiveWindow> expected = {
        {"cg:11", editorPid, "com.example.editor", "notes.txt", {0, 25, 720, 875}, win(notesWindow), {}},
        {"cg:12", editorPid, "com.example.editor", "todo.txt", {200, 100, 800, 600}, win(todoWindow), {}},
        {"cg:21", browserPid, "com.example.browser", "Start Page", {1540, -80, 1200, 800}, win(browserWindow), {}},
        {"cg:31", terminalPid, "com.example.terminal", "shell", {760, 300, 600, 400}, win(shellWindow), {}},
    };
    EXPECT_EQ(client.windows(), expected);
}

TEST_F(AccessibilityClientTest, FiltersDecideWhetherTheTodoWindowIsListed) {
    struct Case {
        const char* name;
        std::function<void(SimDesktop&)> setup;
        bool listed;
        // A backend that knows no window numbers: rows are matched by their frames.
        bool byFrame = false;
    };
    // The explicit reference return type matters: with a deduced type the lambda would return a
    // copy, and the setups would leave the desktop as it was.
    auto todo = [](SimDesktop& d) -> sim::SimWindow& { return d.window(todoWindow); };
    // A window needs at least 80 points both ways, so 79.9 fails and 80 passes. When rows are
    // matched by frame, x, y, width and height must each be less than 12 off: the 11.9 row differs
    // in all four, 47.6 in sum, and still matches, while 12 in one value does not. An unreadable
    // role or subrole, or a minimised flag of the wrong type, does not hide a window, but a
    // position or size that cannot be read does.
    const std::vector<Case> cases = {
        {"300 x 79.5", [&](SimDesktop& d) { todo(d).frame = port::Rect{200, 100, 300, 79.5}; }, false},
        {"79.9 wide", [&](SimDesktop& d) { todo(d).frame = port::Rect{200, 100, 79.9, 300}; }, false},
        {"80 x 80", [&](SimDesktop& d) { todo(d).frame = port::Rect{200, 100, 80, 80}; }, true},
        {"row 12 off in x", [&](SimDesktop& d) { todo(d).serverBounds = port::Rect{212, 100, 800, 600}; }, false, true},
        {"row 12 off in height", [&](SimDesktop& d) { todo(d).serverBounds = port::Rect{200, 100, 800, 612}; }, false,
         true},
        {"row 11.9 off", [&](SimDesktop& d) { todo(d).serverBounds = port::Rect{211.9, 88.1, 811.9, 588.1}; }, true,
         true},
        {"dialog", [&](SimDesktop& d) { todo(d).subrole = "AXDialog"; }, false},
        {"system dialog", [&](SimDesktop& d) { todo(d).subrole = "AXSystemDialog"; }, false},
        {"unknown subrole", [&](SimDesktop& d) { todo(d).subrole = "AXUnknown"; }, false},
        {"floating panel", [&](SimDesktop& d) { todo(d).subrole = "AXFloatingWindow"; }, true},
        {"unreadable subrole", [&](SimDesktop& d) { todo(d).subrole.reset(); }, true},
        {"sheet role", [&](SimDesktop& d) { todo(d).role = "AXSheet"; }, false},
        {"unreadable role", [&](SimDesktop& d) { todo(d).role.reset(); }, true},
        {"minimised", [&](SimDesktop& d) { todo(d).overrides["AXMinimized"] = true; }, false},
        {"minimised as wrong type", [&](SimDesktop& d) { todo(d).overrides["AXMinimized"] = std::string("x"); }, true},
        {"full screen", [&](SimDesktop& d) { todo(d).fullScreen = true; }, false},
        {"no position", [&](SimDesktop& d) { todo(d).overrides["AXPosition"] = std::monostate{}; }, false},
        {"size of wrong type", [&](SimDesktop& d) { todo(d).overrides["AXSize"] = port::Point{1, 2}; }, false},
        {"off screen (no row)", [&](SimDesktop& d) { d.model.stacking.erase(d.model.stacking.begin() + 2); }, false},
        {"only a foreign row at its frame",
         [&](SimDesktop& d) {
             d.model.stacking.erase(d.model.stacking.begin() + 2);
             port::WindowRow row;
             row.layer = 0;
             row.number = 99;
             row.ownerPid = editorPid;
             row.bounds = port::Rect{200, 100, 800, 600};
             d.model.stacking.emplace_back(row);
         },
         false},
        {"app is an accessory", [&](SimDesktop& d) { d.app(editorPid).policy = port::ActivationPolicy::accessory; },
         false},
    };
    for (const auto& c : cases) {
        // A new desktop for each case, so that no setup leaks into the next one.
        SimDesktop d;
        populateStandardDesktop(d);
        c.setup(d);
        test::ForwardingAccessibility access(d.accessibility);
        // Set before the listing is read. With false the adapter passes the numbers through, so
        // both kinds of case take the same path.
        access.hideWindowNumbers = c.byFrame;
        AccessibilityClient fresh(access.over(d.ports()));
        auto listed = ids(fresh.windows());
        // Counting, rather than finding, also catches a window that is listed twice.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "cg:12"), c.listed ? 1 : 0) << c.name;
        // The untouched shell window is the control: without it, a case that expects false would
        // also pass if the whole listing came back empty.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "cg:31"), 1) << c.name;
    }
}

TEST_F(AccessibilityClientTest, ThisProgramIsNeverListedAndAMissingBundleIdIsEmpty) {
    // As a regular application with a window of ample size, this process passes the other filters,
    // so only its own pid can keep it out.
    desktop.app(ownPid).policy = port::ActivationPolicy::regular;
    desktop.addWindow(ownPid, makeWindow(50, "Settings", {100, 100, 500, 400}));
    desktop.app(terminalPid).bundleIdentifier = "";
    auto listed = client.windows();
    EXPECT_EQ(ids(listed), (std::vector<std::string>{"cg:11", "cg:12", "cg:21", "cg:31"}));
    // The last entry is cg:31, the window of the terminal whose identifier was changed above.
    EXPECT_EQ(listed.back().bundleIdentifier, "");
}

TEST_F(AccessibilityClientTest, NothingIsListedWithoutPermissionOrWindowList) {
    desktop.model.windowListAvailable = false;
    EXPECT_TRUE(client.windows().empty());
    EXPECT_EQ(client.frontWindow(), std::nullopt);
    // The window list comes back before the permission is taken away, so the second half can fail
    // for want of permission alone.
    desktop.model.windowListAvailable = true;
    desktop.model.accessibilityTrusted = false;
    EXPECT_TRUE(client.windows().empty());
    EXPECT_EQ(client.focusedWindow(), std::nullopt);
}

TEST_F(AccessibilityClientTest, FocusedWindowIsUnfilteredWithIdFocus) {
    // The id is the fixed word "focus" and not cg:11, although this is the same window that the
    // listing shows under that id.
    EXPECT_EQ(client.focusedWindow(),
              (LiveWindow{"focus", editorPid, "com.example.editor", "notes.txt", {0, 25, 720, 875}, win(notesWindow), {}}));

    // At 40 x 30 and with a dialog subrole this window would fail two of the listing's filters,
    // yet it must be reported when it has the focus. Its missing title reads as an empty one.
    sim::SimWindow dialog = makeWindow(60, "", {300, 300, 40, 30});
    dialog.subrole = "AXDialog";
    dialog.title.reset();
    desktop.addWindow(terminalPid, dialog);
    desktop.focus(60);
    EXPECT_EQ(client.focusedWindow(),
              (LiveWindow{"focus", terminalPid, "com.example.terminal", "", {300, 300, 40, 30}, win(60), {}}));

    // A focused window without a readable frame gives no result at all, not one with a zero frame.
    desktop.window(60).frame.reset();
    EXPECT_EQ(client.focusedWindow(), std::nullopt);
}

TEST_F(AccessibilityClientTest, FrontWindowFollowsTheWindowListOrder) {
    EXPECT_EQ(client.frontWindow()->id, "cg:11");
    // Only the stacking changes here. The browser still stands third in the listing, so the answer
    // cannot come from the listing's first entry.
    desktop.model.bringToFront(browserWindow);
    EXPECT_EQ(client.frontWindow()->id, "cg:21");
    // A front row that matches no listed window (a dialog) is passed over.
    sim::SimWindow dialog = makeWindow(60, "", {1000, 500, 300, 200});
    dialog.subrole = "AXDialog";
    desktop.addWindow(terminalPid, dialog);
    EXPECT_EQ(client.frontWindow()->id, "cg:21");
}

// An app that runs a process per window (xterm) is one app: its windows are listed together,
// where its first process stands, front to back whichever process shows them, so its first
// listed window is the one in front. Processes that tell no app id stay apart.
TEST_F(AccessibilityClientTest, AnAppWithAProcessPerWindowIsListedFrontToBack) {
    for (std::int32_t pid : {201, 202, 203}) desktop.addApp(pid, "org.example.xterm", "XTerm");
    for (std::int32_t pid : {301, 302}) desktop.addApp(pid, "", "tool");
    desktop.addWindow(201, makeWindow(41, "one", {0, 25, 500, 400}));
    desktop.addWindow(301, makeWindow(51, "tool one", {0, 25, 500, 400}));
    desktop.addWindow(202, makeWindow(42, "two", {100, 100, 500, 400}));
    desktop.addWindow(302, makeWindow(52, "tool two", {100, 100, 500, 400}));
    desktop.addWindow(203, makeWindow(43, "three", {200, 200, 500, 400}));
    // A new window is stacked in front, so before these two calls the order from the front is 43,
    // 52, 42, 51, 41. Raising 41 and then 52 mixes the processes' windows.
    desktop.model.bringToFront(41);
    desktop.model.bringToFront(52);
    // Front to back: 52, 41, 43, 42, 51, then the standard desktop's windows.
    EXPECT_EQ(ids(client.windows()), (std::vector<std::string>{"cg:11", "cg:12", "cg:21", "cg:31", "cg:41", "cg:43",
                                                                "cg:42", "cg:51", "cg:52"}));
}

// Two windows of one application at nearly the same frame: each keeps its own id, whether
// the port knows window numbers or rows are matched by frame, and the front one is the one
// in front.
TEST_F(AccessibilityClientTest, NearlyCoincidentWindowsKeepDistinctIds) {
    // The two frames differ by 3 and 2 points, well inside the 12 point reach, so by frame alone
    // either row could go to either window.
    desktop.addWindow(editorPid, makeWindow(41, "a", {100, 100, 800, 600}));
    desktop.addWindow(editorPid, makeWindow(42, "b", {103, 102, 800, 600}));  // in front of 41
    test::ForwardingAccessibility access(desktop.accessibility);
    for (bool numbers : {true, false}) {
        access.hideWindowNumbers = !numbers;
        // A new client for each pass, so that nothing learnt with window numbers can help the pass
        // without them.
        AccessibilityClient adapted(access.over(ports));
        auto listed = adapted.windows();
        // 41 is listed before 42 although 42 is in front: within one process the application's
        // window order counts, and only frontWindow goes by the stacking.
        EXPECT_EQ(ids(listed), (std::vector<std::string>{"cg:11", "cg:12", "cg:41", "cg:42", "cg:21", "cg:31"}))
            << numbers;
        EXPECT_EQ(adapted.frontWindow()->id, "cg:42") << numbers;
        desktop.model.bringToFront(41);
        EXPECT_EQ(adapted.frontWindow()->id, "cg:41") << numbers;
        // Puts 42 in front again, as the first front window check of the next pass expects.
        desktop.model.bringToFront(42);
    }
}

// A window the manager moves between the two reads of a listing (its row, then its frame), as
// during a glide: it is still listed, with the frame read last, whatever the distance.
TEST_F(AccessibilityClientTest, AWindowMovedWhileItIsListedStaysListed) {
    test::ForwardingWindowServer list(desktop.windowServer);
    AccessibilityClient adapted(list.over(ports));
    // The first move is 11 points, within reach of matching by frame. The second is far outside
    // it, so there only the window number can tie the row to the window.
    for (const port::Rect moved : {port::Rect{211, 100, 800, 600}, port::Rect{0, 25, 1440, 875}}) {
        // Undoes the move of the pass before, so that the row is read at the old place each time.
        desktop.window(todoWindow).frame = port::Rect{200, 100, 800, 600};
        // Runs once the rows have been read, so the row still holds x 200 while the frame read
        // after it is already the moved one.
        list.afterList = [&] { desktop.window(todoWindow).frame = moved; };
        const auto listed = adapted.windows();
        EXPECT_EQ(ids(listed), (std::vector<std::string>{"cg:11", "cg:12", "cg:21", "cg:31"}));
        const auto todo = std::find_if(listed.begin(), listed.end(), [](const LiveWindow& w) { return w.id == "cg:12"; });
        // Stops the test here if the window is missing, since the next line dereferences the
        // iterator.
        ASSERT_NE(todo, listed.end());
        EXPECT_EQ(todo->frame, (Frame{moved.x, moved.y, moved.width, moved.height}));
    }
}

// Without window numbers a row goes to the closest window even when a farther window comes
// first, and a row serves one window only.
TEST_F(AccessibilityClientTest, RowsAreMatchedClosestFirstAndOnce) {
    test::ForwardingAccessibility access(desktop.accessibility);
    access.hideWindowNumbers = true;
    AccessibilityClient adapted(access.over(ports));
    // Window 41 at x 100 is 10 from its own row but only 8 from row 42, while window 42 is 0 from
    // its own row and 2 from row 41.
    sim::SimWindow far = makeWindow(41, "far", {100, 100, 800, 600});
    far.serverBounds = port::Rect{110, 100, 800, 600};   // also within reach of row 42
    sim::SimWindow close = makeWindow(42, "close", {108, 100, 800, 600});
    close.serverBounds = port::Rect{108, 100, 800, 600};
    desktop.addWindow(editorPid, far);
    desktop.addWindow(editorPid, close);
    auto listed = adapted.windows();
    // Serving the windows in turn would give row 42 to window 41 and swap the two ids. Taking the
    // closest pair first joins 42 to its row at distance 0 and leaves row 41 for window 41.
    EXPECT_EQ(ids(listed), (std::vector<std::string>{"cg:11", "cg:12", "cg:41", "cg:42", "cg:21", "cg:31"}));

    // Row 41 gone: window 42 keeps its row, window 41 has none left and is not listed.
    desktop.model.stacking.erase(std::find(desktop.model.stacking.begin(), desktop.model.stacking.end(),
                                           sim::StackItem{std::int64_t{41}}));
    EXPECT_EQ(ids(adapted.windows()), (std::vector<std::string>{"cg:11", "cg:12", "cg:42", "cg:21", "cg:31"}));
}

// The primary screen (900 high) flips, not the taller side screen (1080 high).
TEST_F(AccessibilityClientTest, ScreensFlipWithThePrimaryHeight) {
    EXPECT_EQ(client.primaryHeight(), 900);
    auto screens = client.orderedScreens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(client.usableArea(screens[0]), (Frame{0, 25, 1440, 875}));
    // The screens' own coordinates grow upwards. An area 1050 high that starts at 0 has its top at
    // 900 - 1050 = -150; flipping with the side screen's 1080 would give 30.
    EXPECT_EQ(client.usableArea(screens[1]), (Frame{1440, -150, 1920, 1050}));

    struct Case {
        Frame frame;
        std::uint64_t screen;
    };
    // The frame's centre picks the screen whose usable area holds it, with the minimum edges
    // included and the maximum edges excluded. A centre in no usable area falls back to the main
    // screen.
    const std::vector<Case> cases = {
        {{0, 25, 720, 875}, 1},
        {{1540, -80, 1200, 800}, 2},
        {{1400, 300, 80, 80}, 2},      // centre x 1440: the side screen's minimum edge
        {{1440, 880, 1920, 40}, 1},    // centre y 900: the side screen's maximum edge, excluded
        {{600, 0, 200, 20}, 1},        // the menu bar: no usable area, the main screen
        {{5000, 5000, 100, 100}, 1},
    };
    for (const auto& c : cases) {
        auto screen = client.screenContaining(c.frame);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->id.value, c.screen) << c.frame.x << "," << c.frame.y;
    }
    // Shows that the fallback follows the main screen setting: the same menu bar frame now goes to
    // the side screen, although the primary height still comes from the other one.
    desktop.model.mainScreen = sideScreen;
    EXPECT_EQ(client.screenContaining({600, 0, 200, 20})->id, sideScreen);
}

TEST_F(AccessibilityClientTest, ScreensByNumberInDisplayOrder) {
    // These rectangles grow upwards, so screen 4 at y -800 lies below screen 1, and screen 3 at y
    // 900 lies above it.
    desktop.model.screens = {{port::ScreenId{1}, {0, 0, 1440, 900}, {0, 0, 1440, 875}, 60},
                             {port::ScreenId{2}, {-1440, 0, 1440, 900}, {-1440, 0, 1440, 900}, 60},
                             {port::ScreenId{3}, {0.5, 900, 1280, 800}, {0.5, 900, 1280, 800}, 60},
                             {port::ScreenId{4}, {0, -800, 1280, 800}, {0, -800, 1280, 800}, 60}};
    desktop.model.mainScreen = port::ScreenId{1};
    // Left to right; the three at x 0 (within a point) bottom first.
    std::vector<std::uint64_t> order;
    for (const auto& s : client.orderedScreens()) order.push_back(s.id.value);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{2, 4, 1, 3}));

    // Numbers count from 1. Zero, negative, too large and absent numbers give the main screen,
    // which stands third in the order, so the fallback cannot be mistaken for the first or last
    // screen.
    const std::vector<std::pair<std::optional<int>, std::uint64_t>> cases = {
        {1, 2}, {2, 4}, {3, 1}, {4, 3}, {5, 1}, {0, 1}, {-1, 1}, {std::nullopt, 1}};
    for (const auto& [number, id] : cases) EXPECT_EQ(client.screenAt(number)->id.value, id) << number.value_or(-99);

    // The main screen setting still names screen 1, but without any screen there is nothing to
    // fall back to, and the height is 0.
    desktop.model.screens.clear();
    EXPECT_EQ(client.screenAt(1), std::nullopt);
    EXPECT_EQ(client.screenContaining({0, 0, 10, 10}), std::nullopt);
    EXPECT_EQ(client.primaryHeight(), 0);
}

TEST_F(AccessibilityClientTest, SetFrameWritesInTheGivenOrderAtLeastOnePoint) {
    // Width 0 and height 0.4 are both raised to 1, while the position is written as given.
    client.setFrame(win(todoWindow), {5, 6, 0, 0.4}, AxisWrite::sizeThenPosition);
    client.setFrame(win(shellWindow), {10, 20, 300, 200}, AxisWrite::positionThenSize);
    // The "main" prefix shows that these writes happen on the calling thread, without going
    // through a worker.
    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{
                                          "main win:12 AXSize 1x1",
                                          "main win:12 AXPosition (5, 6)",
                                          "main win:31 AXPosition (10, 20)",
                                          "main win:31 AXSize 300x200",
                                      }));
    EXPECT_EQ(desktop.frameOf(todoWindow), (port::Rect{5, 6, 1, 1}));
}

TEST_F(AccessibilityClientTest, ClosesTheLargestSettingsWindowWithACloseButton) {
    client.closeSystemSettingsWindow();
    // Without the settings application running, the call must neither write nor press anything.
    EXPECT_TRUE(desktop.journalLines().empty());

    desktop.addApp(300, "com.apple.systempreferences", "Settings");
    sim::SimWindow largest = makeWindow(71, "Privacy", {0, 0, 900, 700});
    // The largest window, 900 x 700, cannot be closed this way and has to be passed over, not end
    // the search.
    largest.hasCloseButton = false;
    desktop.addWindow(300, makeWindow(70, "small", {0, 0, 200, 200}));
    desktop.addWindow(300, largest);
    desktop.addWindow(300, makeWindow(72, "middle", {0, 0, 600, 500}));
    desktop.addWindow(300, makeWindow(73, "other", {0, 0, 400, 400}));
    client.closeSystemSettingsWindow();
    // Of the windows with a close button, 72 is the largest with 300000 square points against
    // 160000 and 40000. It was added neither first nor last, so creation or stacking order cannot
    // explain the choice, and just one window is closed.
    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{"main close:72 AXPress"}));
}

}  // namespace
}  // namespace qb
