// Apps whose main window is a dialog of no other window, as settings tools make theirs, end to
// end on the private X server: `tile` moves that window at once and starts no copy of the app,
// a dialog over it stays where it is, and the layout saved after keeps the tile.
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

class DialogWindowsEndToEndTest : public TrayAppFixture {};

TEST_F(DialogWindowsEndToEndTest, ATileMovesAMainWindowOfTypeDialogAndStartsNoCopy) {
    struct Case {
        const char* name;
        std::vector<std::string> parent;
    };
    const std::vector<Case> cases = {
        {"no WM_TRANSIENT_FOR", {}},
        {"over its unmapped group leader, as Qt marks a dialog without a parent", {"--transient-for", "leader"}},
    };
    // Its program only counts its starts: a launch would show no window.
    writeCountingApp("qb-keys");
    AppProcess& app = startApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--class", "qb-keys,Qb-keys", "--title", "Shortcut Keys", "--type", "DIALOG",
                                              "--geometry", "500x400+300+200", "--also", "300x200+700+300",
                                              "--also-over-first"};
        arguments.insert(arguments.end(), c.parent.begin(), c.parent.end());
        Client& keys = openClient(arguments);
        const Client over{nullptr, keys.second};
        const auto overFrame = frameOf(over);
        ASSERT_TRUE(overFrame);

        const auto tiled = quillbay({"tile", "qb-keys", "left-half"});
        EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
        EXPECT_EQ(tiled.stdout, "Tiled qb-keys to left-half.\n");
        EXPECT_TRUE(landsAt(keys, leftHalf)) << text(frameOf(keys));
        EXPECT_EQ(frameOf(over), overFrame) << text(frameOf(over));
        EXPECT_EQ(quillbay({"layout", "save", "keys"}).stdout, "Saved layout keys.\n");
        EXPECT_EQ(runsOf("qb-keys"), 0u);

        closeWindow(keys.window);
        ASSERT_TRUE(keys.process->waitForExit(15000));
    }
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

}  // namespace
}  // namespace qb::tray::test
