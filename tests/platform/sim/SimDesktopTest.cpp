// The simulated desktop's window access, window list, screens and workspace as the engine
// tests rely on them: values and errors of reads, write latency and cost, the journal.
#include <gtest/gtest.h>

#include "platform/ports/AxNames.h"
#include "platform/sim/SimFixture.h"

namespace qb::sim {
namespace {

using port::AxError;
using port::AxValue;
namespace ax = port::ax;
using namespace fixture;

// Acts on the simulated desktop through its ports and checks the outcome in later reads, in the
// model and in the journal. Each test starts from the standard desktop of SimFixture and edits the
// model directly when it needs an unusual state, such as a frozen window or an application that
// does not answer. Writes and actions go through the ports and leave journal lines naming the
// thread, the target and any error. Time is the desktop's own clock, which tests move with advance
// or through the cost of a write.
class SimDesktopTest : public SimFixture {
protected:
    AxError read(port::AxElement element, std::string_view name, AxValue& out) {
        return ports.accessibility.copyAttribute(element, name, out);
    }
    // Also gives an element for a number that has no window, such as 999 or a closed window, which
    // is how tests reach invalidElement.
    port::AxElement win(std::int64_t number) { return desktop.windowElement(number); }
};

TEST_F(SimDesktopTest, ReadsGiveModelValuesInTheAttributeVocabulary) {
    AxValue value;
    auto& access = ports.accessibility;
    ASSERT_EQ(read(access.application(editorPid), ax::windows, value), AxError::success);
    // Front first, 11 then 12: the fixture swaps the editor's list after adding the windows back
    // to front.
    EXPECT_EQ(value, AxValue(std::vector<port::AxElement>{win(notesWindow), win(todoWindow)}));
    ASSERT_EQ(read(access.systemWide(), ax::focusedWindow, value), AxError::success);
    EXPECT_EQ(value, AxValue(win(notesWindow)));
    ASSERT_EQ(read(win(todoWindow), ax::position, value), AxError::success);
    EXPECT_EQ(value, AxValue(port::Point{200, 100}));
    ASSERT_EQ(read(win(todoWindow), ax::size, value), AxError::success);
    EXPECT_EQ(value, AxValue(port::Size{800, 600}));
    ASSERT_EQ(read(win(todoWindow), ax::subrole, value), AxError::success);
    EXPECT_EQ(value, AxValue(std::string("AXStandardWindow")));
    ASSERT_EQ(read(win(todoWindow), ax::minimized, value), AxError::success);
    // Compared as a number: axNumber turns the unset flag into 0.0.
    EXPECT_EQ(port::axNumber(value), 0.0);
    ASSERT_EQ(read(access.application(editorPid), ax::enhancedUserInterface, value), AxError::success);
    EXPECT_EQ(value, AxValue(true));
    EXPECT_EQ(access.pid(win(shellWindow)), terminalPid);
    EXPECT_EQ(access.windowNumber(win(shellWindow)), shellWindow);
    // The system-wide element belongs to no process, so it has no pid.
    EXPECT_EQ(access.pid(access.systemWide()), std::nullopt);
}

TEST_F(SimDesktopTest, ReadErrorsFollowTheModel) {
    desktop.window(todoWindow).title.reset();
    // An override replaces the model's value whatever its type, so the read succeeds and hands
    // back a string where a size is usual. An empty override, as for AXSubrole below, reads as
    // noValue instead.
    desktop.window(todoWindow).overrides["AXSize"] = std::string("wrong type");
    desktop.window(todoWindow).overrides["AXSubrole"] = std::monostate{};
    // Affects the application's windows too: reading the position of window 31 gives
    // cannotComplete.
    desktop.app(terminalPid).unresponsive = true;

    struct Case {
        port::AxElement element;
        std::string_view name;
        AxError expected;
        // What the output must hold after the read; it is empty in the cases that fail.
        AxValue value;
    };
    auto& access = ports.accessibility;
    const std::vector<Case> cases = {
        {win(todoWindow), ax::title, AxError::noValue, {}},
        {win(todoWindow), ax::size, AxError::success, std::string("wrong type")},
        {win(todoWindow), ax::subrole, AxError::noValue, {}},
        {win(todoWindow), "AXNoSuchThing", AxError::attributeUnsupported, {}},
        {win(shellWindow), ax::position, AxError::cannotComplete, {}},
        {win(999), ax::position, AxError::invalidElement, {}},
        {access.application(browserPid), ax::enhancedUserInterface, AxError::noValue, {}},
        {access.application(5555), ax::windows, AxError::cannotComplete, {}},
        {win(browserWindow), ax::closeButton, AxError::success, elements::closeButton(browserWindow)},
    };
    for (const auto& c : cases) {
        // Starts from a value that no case expects, so a failed read passes only if it empties the
        // output instead of leaving it alone.
        AxValue value = 42.0;
        EXPECT_EQ(read(c.element, c.name, value), c.expected) << describeElement(c.element) << " " << c.name;
        EXPECT_EQ(value, c.value) << describeElement(c.element) << " " << c.name;
    }

    // Takes precedence over a window that would otherwise answer: both the read and the write give
    // apiDisabled, and the frame stays as it was.
    desktop.model.accessibilityTrusted = false;
    AxValue value;
    EXPECT_EQ(read(win(notesWindow), ax::position, value), AxError::apiDisabled);
    EXPECT_EQ(ports.accessibility.setAttribute(win(notesWindow), ax::position, port::Point{1, 2}),
              AxError::apiDisabled);
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{0, 25, 720, 875}));
}

TEST_F(SimDesktopTest, WritesAreJournalledWithThreadAndResult) {
    auto& access = ports.accessibility;
    // A frozen window accepts a position write and journals it without an error, but its frame
    // does not move.
    desktop.window(todoWindow).frozen = true;
    access.setAttribute(win(notesWindow), ax::size, port::Size{400, 600});
    ports.workers.post([&] {
        access.setAttribute(access.application(editorPid), ax::enhancedUserInterface, false);
        access.setAttribute(win(notesWindow), ax::position, port::Point{720, 25});
        access.setAttribute(win(todoWindow), ax::position, port::Point{5, 5});
        // A size is the wrong type for a position. The write is journalled with the value as
        // given, 1x1, and its error, and the position written two lines earlier stands.
        access.setAttribute(win(notesWindow), ax::position, port::Size{1, 1});
    });
    // Runs the posted task; its four writes reach the journal here, after the first one made on
    // main and before the AXPress below.
    desktop.runUntilIdle();
    access.performAction(win(notesWindow), "AXPress");

    // A success has no suffix, while a failure ends in an arrow and the error's name.
    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{
                                          "main win:11 AXSize 400x600",
                                          "worker app:101 AXEnhancedUserInterface false",
                                          "worker win:11 AXPosition (720, 25)",
                                          "worker win:12 AXPosition (5, 5)",
                                          "worker win:11 AXPosition 1x1 -> illegalArgument",
                                          "main win:11 AXPress -> actionUnsupported",
                                      }));
    // Combines the size written on main with the position written by the worker.
    EXPECT_EQ(desktop.frameOf(notesWindow), (port::Rect{720, 25, 400, 600}));
    EXPECT_EQ(desktop.frameOf(todoWindow), (port::Rect{200, 100, 800, 600}));  // frozen
    AxValue value;
    ASSERT_EQ(read(access.application(editorPid), ax::enhancedUserInterface, value), AxError::success);
    EXPECT_EQ(value, AxValue(false));
}

TEST_F(SimDesktopTest, WriteLatencyDelaysTheVisibleFrameAndCostMovesTheClock) {
    auto& window = desktop.window(shellWindow);
    // The latency is the delay before a write becomes visible; the cost is the time the write
    // itself takes on the clock.
    window.writeLatency = 0.005;
    window.writeCost = 0.02;
    double before = desktop.clock.now();
    ports.accessibility.setAttribute(win(shellWindow), ax::position, port::Point{0, 25});
    ports.accessibility.setAttribute(win(shellWindow), ax::size, port::Size{720, 875});
    // Two writes at 0.02 s each.
    EXPECT_NEAR(desktop.clock.now() - before, 0.04, 1e-9);
    // An entry carries the time at which its write began: the second starts once the first has
    // cost 0.02 s, and its own cost is not included.
    EXPECT_EQ(desktop.journal.entries()[1].time, before + 0.02);

    // Each write shows 0.005 s after it was made; both are older than that now.
    EXPECT_EQ(desktop.frameOf(shellWindow), (port::Rect{0, 25, 720, 875}));

    // With no cost the clock stands still during the next write, so the reads that follow happen
    // while it is still pending and see the old position.
    window.writeCost = 0;
    ports.accessibility.setAttribute(win(shellWindow), ax::position, port::Point{720, 25});
    AxValue value;
    read(win(shellWindow), ax::position, value);
    EXPECT_EQ(value, AxValue(port::Point{0, 25}));
    auto rows = ports.windowServer.windowList(true, true);
    // Row 1 is the shell window, second in the stacking order. The window list shows the same
    // delayed frame as the attribute read.
    EXPECT_EQ(rows->at(1).bounds, (port::Rect{0, 25, 720, 875}));
    // Advancing by exactly the latency is enough for the write to show.
    desktop.advance(0.005);
    read(win(shellWindow), ax::position, value);
    EXPECT_EQ(value, AxValue(port::Point{720, 25}));
}

TEST_F(SimDesktopTest, WindowListRowsFrontToBack) {
    desktop.window(todoWindow).minimized = true;
    // The list reports these bounds in place of the window's frame, here 1212 wide against 1200.
    desktop.window(browserWindow).serverBounds = port::Rect{1540, -80, 1212, 800};
    port::WindowRow desktopRow;
    desktopRow.layer = -2147483623;
    desktopRow.number = 1;
    desktop.model.stacking.emplace_back(desktopRow);

    auto rows = ports.windowServer.windowList(true, true);
    ASSERT_TRUE(rows);
    std::vector<std::int64_t> numbers;
    for (const auto& row : *rows) numbers.push_back(row.number.value_or(-1));
    // The minimized window 12 and the added row 1 are left out; 900 is the menu bar's row.
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{notesWindow, shellWindow, browserWindow, 900}));
    EXPECT_EQ(rows->at(0), (port::WindowRow{0, notesWindow, editorPid, port::Rect{0, 25, 720, 875}, "Editor", true}));
    EXPECT_EQ(rows->at(2).bounds, (port::Rect{1540, -80, 1212, 800}));
    EXPECT_EQ(rows->at(3).layer, 25);

    // The unfiltered list has the four windows, the minimized one included, plus the menu bar and
    // the added row.
    EXPECT_EQ(ports.windowServer.windowList(false, false)->size(), 6u);
    desktop.app(terminalPid).terminated = true;
    // Window 31 goes with its terminated owner.
    EXPECT_EQ(ports.windowServer.windowList(false, false)->size(), 5u);
    desktop.model.windowListAvailable = false;
    // An unavailable list is nullopt, which callers can tell from an empty one.
    EXPECT_EQ(ports.windowServer.windowList(true, true), std::nullopt);
}

TEST_F(SimDesktopTest, ScreensFlipWithThePrimaryHeight) {
    EXPECT_EQ(ports.screens.flipHeight(), 900);
    EXPECT_EQ(ports.screens.mainScreen(), mainScreen);
    ASSERT_EQ(ports.screens.screens().size(), 2u);
    // Screen frames keep the coordinates they were added with; the flip is left to the user of
    // flipHeight.
    EXPECT_EQ(ports.screens.screens()[1].visibleFrame, (port::Rect{1440, 0, 1920, 1050}));

    desktop.model.mainScreen = port::ScreenId{77};  // unplugged: the first screen stands in
    EXPECT_EQ(ports.screens.mainScreen(), mainScreen);
    desktop.model.screens.erase(desktop.model.screens.begin());
    EXPECT_EQ(ports.screens.flipHeight(), 1080);  // no screen at the origin: the top edge
    desktop.model.screens.clear();
    EXPECT_EQ(ports.screens.flipHeight(), 0);
    EXPECT_EQ(ports.screens.mainScreen(), std::nullopt);
}

TEST_F(SimDesktopTest, RaiseActivateHideAndCloseMoveFocusLikeAWindowManager) {
    auto& access = ports.accessibility;
    auto& workspace = ports.workspace;
    EXPECT_EQ(workspace.frontmostApplication()->pid, editorPid);

    access.setAttribute(win(todoWindow), ax::main, true);
    access.performAction(win(todoWindow), ax::raiseAction);
    // The raised window has the focus and also heads the window list.
    EXPECT_EQ(desktop.model.focusedWindow, todoWindow);
    EXPECT_EQ(ports.windowServer.windowList(true, true)->front().number, todoWindow);

    EXPECT_TRUE(workspace.activate(terminalPid));
    EXPECT_EQ(desktop.model.focusedWindow, shellWindow);
    // Hiding the active application passes the focus to the next visible window. After the raise
    // and the activation the order is 31, 12, 11, 21, so 12 gets it and Editor becomes frontmost.
    EXPECT_TRUE(workspace.hide(terminalPid));
    EXPECT_TRUE(workspace.runningApplication(terminalPid)->hidden);
    EXPECT_EQ(workspace.frontmostApplication()->pid, editorPid);  // owner of the next visible window
    EXPECT_EQ(desktop.model.focusedWindow, todoWindow);

    AxValue button;
    ASSERT_EQ(access.copyAttribute(win(todoWindow), ax::closeButton, button), AxError::success);
    // Pressing the close button removes the window from the model, and the focus falls to 11, next
    // in the order.
    EXPECT_EQ(access.performAction(std::get<port::AxElement>(button), ax::pressAction), AxError::success);
    EXPECT_EQ(desktop.model.findWindow(todoWindow), nullptr);
    EXPECT_EQ(desktop.model.focusedWindow, notesWindow);
    // The element outlives its window, but acting on it now fails.
    EXPECT_EQ(access.performAction(win(todoWindow), ax::raiseAction), AxError::invalidElement);
    EXPECT_FALSE(workspace.activate(5555));

    workspace.openApplication("/Applications/Mail.app", true);
    // Mail is installed but not among the fixture's running applications, so the lookup does not
    // depend on a running process.
    EXPECT_EQ(workspace.urlForApplication("com.example.mail"), "/Applications/Mail.app");
    EXPECT_EQ(workspace.urlForApplication("com.example.none"), std::nullopt);
    EXPECT_EQ(workspace.currentPid(), ownPid);

    // Failed actions are journalled as well, whereas reads and lookups leave no line. The press is
    // listed under the button's own element, close:12.
    EXPECT_EQ(desktop.journalLines(), (std::vector<std::string>{
                                          "main win:12 AXMain true",
                                          "main win:12 AXRaise",
                                          "main app:103 activate",
                                          "main app:103 hide",
                                          "main close:12 AXPress",
                                          "main win:12 AXRaise -> invalidElement",
                                          "main app:5555 activate -> cannotComplete",
                                          "main none openApplication \"/Applications/Mail.app\"",
                                      }));
}

TEST_F(SimDesktopTest, AdvanceInterleavesMainAndWorkerItemsByDueTime) {
    std::vector<std::string> ran;
    ports.mainLoop.postAfter(0.2, [&] { ran.push_back("main 0.2"); });
    ports.workers.postAfter(0.1, [&] {
        ran.push_back("worker 0.1");
        ports.mainLoop.post([&] { ran.push_back("main after worker"); });
    });
    // One call must also run work queued along the way: the worker's task at 0.1 posts to main,
    // and that post runs before the main task due at 0.2, although the latter was queued first.
    desktop.advance(0.3);
    EXPECT_EQ(ran, (std::vector<std::string>{"worker 0.1", "main after worker", "main 0.2"}));
}

}  // namespace
}  // namespace qb::sim
