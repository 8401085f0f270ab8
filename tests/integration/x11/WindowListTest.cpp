// Which real windows the engine lists, and which one it takes as front-most and focused.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/AccessibilityClient.h"

namespace qb::x11it {
namespace {

using WindowListTest = EngineFixture;

// Keeps the order of the input, so comparing the result checks the listing's order and count as
// well as its titles.
std::vector<std::string> titles(const std::vector<LiveWindow>& windows) {
    std::vector<std::string> out;
    for (const auto& window : windows) out.push_back(window.title);
    return out;
}

TEST_F(WindowListTest, ListsOnlyTileableWindowsOfOtherApps) {
    RigClient* first = rig->openClient({"--title", "Plain A", "--geometry", "400x300+100+100"});
    RigClient* second = rig->openClient({"--title", "Plain B", "--geometry", "300x200+600+150"});
    // A dialog of no other window is a main window (settings tools make theirs so).
    RigClient* third = rig->openClient({"--title", "Settings", "--type", "DIALOG", "--transient-for", "leader",
                                        "--geometry", "300x200+1000+100"});
    // The raw pointers are dereferenced below, so a client that failed to open has to end the test
    // here.
    ASSERT_TRUE(first && second && third);
    // Each of these is left out for one reason.
    ASSERT_TRUE(rig->openClient({"--title", "Dialog", "--type", "DIALOG", "--transient-for", std::to_string(first->window),
                                 "--geometry", "300x200+200+500"}));
    ASSERT_TRUE(rig->openClient({"--title", "Minimized", "--iconic", "--geometry", "300x200+300+500"}));
    ASSERT_TRUE(rig->openClient({"--title", "Full", "--state", "FULLSCREEN"}));
    ASSERT_TRUE(rig->openClient({"--title", "Narrow", "--geometry", "60x300+700+500"}));
    // Low even with metacity's title bar; KWin keeps every window taller than that.
    if (x11test::X11TestServer::windowManager() != "kwin_x11") {
        ASSERT_TRUE(rig->openClient({"--title", "Low", "--geometry", "300x10+800+500"}));
    }
    // Its size and type would pass; the bundle id is what marks it as the app's own window.
    ASSERT_TRUE(rig->openClient({"--title", "Ours", "--bundle-id", "app.quillbay.mac", "--geometry", "300x300+900+300"}));
    rig->start(config);

    AccessibilityClient client(rig->ports());
    const auto windows = client.windows();
    std::string listed;
    // Collected only for the failure message, so a mismatch shows the frames next to the titles.
    for (const auto& window : windows) listed += " " + window.title + " " + describe(window.frame);
    // An assertion that stops the test, because the checks below index windows[0] and windows[1].
    ASSERT_EQ(titles(windows), (std::vector<std::string>{"Plain A", "Plain B", "Settings"})) << listed;
    EXPECT_EQ(windows[0].id, "cg:" + std::to_string(first->window));
    EXPECT_EQ(windows[0].pid, first->process->pid());
    EXPECT_EQ(windows[0].element, first->element());
    EXPECT_EQ(windows[1].id, "cg:" + std::to_string(second->window));
    // Frames are outer frames, as written.
    EXPECT_EQ(windows[0].frame, rig->frameOf(*first));
    EXPECT_EQ(windows[1].frame, rig->frameOf(*second));
}

TEST_F(WindowListTest, FrontAndFocusedWindowFollowTheManager) {
    RigClient* a = rig->openClient({"--title", "A", "--geometry", "400x300+100+100"});
    RigClient* b = rig->openClient({"--title", "B", "--geometry", "400x300+600+100"});
    ASSERT_TRUE(a && b);
    rig->start(config);
    AccessibilityClient client(rig->ports());

    ASSERT_TRUE(rig->activate(*b));
    // An empty result turns into a default LiveWindow, so it fails the comparison instead of
    // reading an empty optional.
    EXPECT_EQ(client.frontWindow().value_or(LiveWindow{}).title, "B");
    EXPECT_EQ(client.focusedWindow().value_or(LiveWindow{}).title, "B");
    // The focused window carries the fixed id "focus", not the "cg:" plus window number form of
    // listed windows, so the two can't be matched by id.
    EXPECT_EQ(client.focusedWindow().value_or(LiveWindow{}).id, "focus");

    // Going back to A, which was opened first, shows that the answers follow activation and not
    // opening order, and that the same client object picks up the change.
    ASSERT_TRUE(rig->activate(*a));
    EXPECT_EQ(client.frontWindow().value_or(LiveWindow{}).title, "A");
    EXPECT_EQ(client.focusedWindow().value_or(LiveWindow{}).title, "A");

    // A dialog of A takes the focus but is never listed: the front listed window stays A.
    RigClient* dialog = rig->openClient({"--title", "Question", "--type", "DIALOG", "--transient-for",
                                         std::to_string(a->window), "--geometry", "200x100+150+150"});
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(rig->activate(*dialog));
    EXPECT_EQ(client.focusedWindow().value_or(LiveWindow{}).title, "Question");
    EXPECT_EQ(client.frontWindow().value_or(LiveWindow{}).title, "A");
}

TEST_F(WindowListTest, FocusNeighborRaisesTheWindowBeside) {
    RigClient* left = rig->openClient({"--title", "Left", "--geometry", "400x300+100+100"});
    RigClient* right = rig->openClient({"--title", "Right", "--geometry", "400x300+700+100"});
    ASSERT_TRUE(left && right);
    AppModel& model = rig->start(config);
    // The direction counts from the active window: Left spans x 100 to 500 and Right starts at
    // 700, in the same rows.
    ASSERT_TRUE(rig->activate(*left));

    model.perform(TapAction::tile(TileAction::focus(Direction::right)));
    // Activation goes through the window manager, so the result is polled for instead of checked
    // at once.
    EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*right); }));
    model.perform(TapAction::tile(TileAction::focus(Direction::left)));
    EXPECT_TRUE(rig->waitUntil([&] { return rig->isActive(*left); }));
    // Nothing further left: the focus stays.
    model.perform(TapAction::tile(TileAction::focus(Direction::left)));
    // Left is already active, so waiting for that would succeed immediately; settling first gives
    // a wrong focus change time to show.
    rig->settle();
    EXPECT_TRUE(rig->isActive(*left));
}

}  // namespace
}  // namespace qb::x11it
