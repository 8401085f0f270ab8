// Events any program on the display can forge (XSendEvent), end to end: the built app with its
// chords, a client of the test sending key presses and keyboard-change notices to the window
// the app lists its grabs on, to the root and to the focused window. A forged press starts
// nothing and leaves the real chord that follows working; a burst of forged keyboard changes
// leaves the app answering and its keymap unread.
#include "ForgedEvents.h"
#include "TrayAppFixture.h"
#include "platform/x11/X11Keyboard.h"

namespace qb::tray::test {
namespace {

class ForgedEventsEndToEndTest : public TrayAppFixture {
protected:
    void SetUp() override {
        TrayAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        writeCountingApp("qb-chord");
        writeCountingApp("qb-marker");
        ASSERT_EQ(quillbay({"hotkey", "set", "ctrl+opt+cmd+g", "qb-chord"}).exitCode, 0);
        ASSERT_EQ(quillbay({"hotkey", "set", "ctrl+opt+cmd+m", "qb-marker"}).exitCode, 0);
        // The trace tells whether the app read its keymap again.
        extraEnvironment_.push_back("QUILLBAY_DEBUG=1");
    }

    // Types the marker chord and waits until its app ran `times` times: every key event the
    // app was sent before it has been handled by then.
    void marker(std::size_t times) {
        typeChord("super+ctrl+alt+m");
        ASSERT_TRUE(poll([&] { return runsOf("qb-marker") == times; })) << appLog();
    }
};

TEST_F(ForgedEventsEndToEndTest, AForgedPressStartsNothingAndTheRealChordActs) {
    AppProcess& app = startApp();
    Client& term = openTerm("org.example.Focused");
    activate(term);
    x11::X11Keyboard keyboard(connection());
    const xcb_keycode_t g = *keyboard.keycode(0x05);
    const std::uint16_t state = *keyboard.modifiers(0x1000 | 0x800 | 0x100);
    x11test::ForgedEvents forger(server().display());
    const xcb_window_t grabList = forger.grabListWindow();
    ASSERT_NE(grabList, static_cast<xcb_window_t>(XCB_NONE));
    for (const xcb_window_t to : {grabList, forger.root(), forger.focus()}) {
        forger.key(to, true, g, state, 1000);
        forger.key(to, false, g, state, 1001);
    }
    forger.key(grabList, true, g, state, 1002);  // left held
    forger.sync();
    marker(1);
    EXPECT_EQ(runsOf("qb-chord"), 0u) << appLog();

    typeChord("super+ctrl+alt+g");
    marker(2);
    EXPECT_EQ(runsOf("qb-chord"), 1u) << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

// The reproduction: 3,000 forged keyboard-mapping notices (and as many of XKB's) at once. The
// app answers the tool at once after them, reads no keymap for them, and its chords work.
TEST_F(ForgedEventsEndToEndTest, ABurstOfForgedKeyboardChangesLeavesTheAppAnswering) {
    AppProcess& app = startApp();
    // Typed once first: keys from a device the server did not hear from last bring it to tell of
    // a new keyboard, a real notice with the same keymap.
    marker(1);
    const std::size_t readsBefore = logged("keymap read again");
    x11test::ForgedEvents forger(server().display());
    const xcb_window_t grabList = forger.grabListWindow();
    ASSERT_NE(grabList, static_cast<xcb_window_t>(XCB_NONE));
    forger.keyboardChanges(grabList, 3000);
    forger.keyboardChanges(forger.root(), 3000);
    forger.sync();
    const auto ping = quillbay({"ping"});
    EXPECT_EQ(ping.exitCode, 0) << ping.stderr << appLog();
    EXPECT_EQ(ping.stdout, "ok\n");
    marker(2);
    EXPECT_EQ(logged("keymap read again"), readsBefore) << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
