// Chords a desktop binds in its own keybinding settings without refusing Quillbay's grab, end to
// end: marco as packaged (its moves to another workspace are bound on each window) and Cinnamon
// (its GSettings schemas read under the plain manager of the tests); doctor names them as held.
// And the press order of Super a manager takes for itself, under each manager as packaged.
#include <map>

#include "SessionBus.h"
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

class DesktopChordsTest : public TrayAppFixture {
protected:
    void SetUp() override {
        TrayAppFixture::SetUp();
        // The schemas' own defaults, whatever the account running the tests has changed.
        extraEnvironment_.push_back("GSETTINGS_BACKEND=memory");
    }
};

// The arrows of the arrange layer on Ctrl+Alt and Ctrl+Alt+Shift, every other chord on
// Ctrl+Alt+Super, which these desktops leave free.
const std::string arrowsConfig = std::string(baseConfig) +
    "arrange_layer_hotkey = \"ctrl+opt+cmd+space\"\n"
    "agent_hotkey_enabled = false\n"
    "new_app_hotkey = \"ctrl+opt+cmd+n\"\n"
    "layout_hotkey = \"ctrl+opt+cmd+p\"\n"
    "\n[tile_hotkeys]\n"
    "focus_left = \"ctrl+opt+left\"\nfocus_down = \"ctrl+opt+down\"\n"
    "focus_up = \"ctrl+opt+up\"\nfocus_right = \"ctrl+opt+right\"\n"
    "focus_h = \"ctrl+opt+cmd+h\"\nfocus_j = \"ctrl+opt+cmd+j\"\nfocus_k = \"ctrl+opt+cmd+k\"\nfocus_l = \"ctrl+opt+cmd+l\"\n"
    "move_left = \"ctrl+opt+shift+left\"\nmove_down = \"ctrl+opt+shift+down\"\n"
    "move_up = \"ctrl+opt+shift+up\"\nmove_right = \"ctrl+opt+shift+right\"\n"
    "move_h = \"ctrl+opt+shift+cmd+h\"\nmove_j = \"ctrl+opt+shift+cmd+j\"\n"
    "move_k = \"ctrl+opt+shift+cmd+k\"\nmove_l = \"ctrl+opt+shift+cmd+l\"\n"
    "layout_1 = \"ctrl+opt+cmd+1\"\nlayout_2 = \"ctrl+opt+cmd+2\"\nlayout_3 = \"ctrl+opt+cmd+3\"\n"
    "layout_4 = \"ctrl+opt+cmd+4\"\nlayout_5 = \"ctrl+opt+cmd+5\"\nlayout_6 = \"ctrl+opt+cmd+6\"\n"
    "fill = \"ctrl+opt+cmd+f\"\n"
    "previous_display = \"ctrl+opt+cmd+leftbracket\"\nnext_display = \"ctrl+opt+cmd+rightbracket\"\n"
    "exit_return = \"ctrl+opt+cmd+return\"\nexit_escape = \"ctrl+opt+cmd+escape\"\n";

TEST_F(DesktopChordsTest, ArrowsTheDesktopsSettingsBindAreHeld) {
    // marco runs as packaged; Cinnamon's settings are read under the plain manager of the tests,
    // which holds none of these chords itself.
    if (x11test::X11TestServer::windowManager() == "openbox") extraEnvironment_.push_back("XDG_CURRENT_DESKTOP=X-Cinnamon");
    writeFile(configPath(), arrowsConfig);
    startApp();
    const auto doctor = quillbay({"doctor"});
    EXPECT_EQ(doctor.exitCode, 8);
    EXPECT_NE(doctor.stderr.find("\n[fail] hotkey: Your desktop already uses Ctrl+Alt+←, Ctrl+Alt+↓, Ctrl+Alt+↑, "
                                 "Ctrl+Alt+→, Ctrl+Alt+Shift+←, Ctrl+Alt+Shift+↓, Ctrl+Alt+Shift+↑ and "
                                 "Ctrl+Alt+Shift+→, so Quillbay cannot use them: pick other chords in Settings › "
                                 "Hotkeys.\n"),
              std::string::npos)
        << doctor.stderr << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

// IceWM (Win95Keys, on as packaged) takes the Super key pressed after Ctrl or Alt, Cinnamon's
// menu the Super key pressed first; a notice at start and doctor's warning say so, with the
// press order that works, and a chord typed in that order arrives. The other managers leave
// Super alone.
TEST_F(DesktopChordsTest, ABareSuperTheManagerTakesIsToldWithThePressOrder) {
    const std::string wm = x11test::X11TestServer::windowManager();
    struct Order {
        std::string notice;
        std::string typed;
    };
    const std::map<std::string, Order> orders = {
        {"icewm",
         {"Press Super first\tYour window manager takes the Super key for itself when it goes down after Ctrl or Alt, "
          "so press Super first for chords with Super (Super, then Ctrl and Alt). In IceWM, Win95Keys=0 in its "
          "preferences turns this off.",
          "super+ctrl+alt+n"}},
        {"cinnamon",
         {"Press Super last\tYour window manager takes the Super key for itself when it goes down first, so press "
          "Super last for chords with Super (Ctrl and Alt, then Super). In Cinnamon, clearing “Keyboard shortcut to "
          "open and close the menu” in the Menu applet's settings turns this off.",
          "ctrl+alt+super+n"}},
    };
    const auto order = orders.find(wm);
    if (wm == "cinnamon") extraEnvironment_.push_back("XDG_CURRENT_DESKTOP=X-Cinnamon");
    x11test::SessionBus bus(home_.string(), {});
    extraEnvironment_.push_back(bus.environmentEntry());
    x11test::ChildProcess notices({QB_FAKE_NOTIFICATIONS}, environment(), true);
    ASSERT_EQ(notices.readLine(10000), std::optional<std::string>("ready"));
    AppProcess& app = startApp();
    if (order != orders.end()) {
        EXPECT_EQ(notices.readLine(20000), order->second.notice) << appLog();
    }

    const auto doctor = quillbay({"doctor"});
    const std::string said = doctor.stdout + doctor.stderr;
    if (order != orders.end()) {
        const std::string sentence = order->second.notice.substr(order->second.notice.find('\t') + 1);
        EXPECT_NE(said.find("\n[warn] hotkey: " + sentence + "\n"), std::string::npos) << said << appLog();
        typeChord(order->second.typed);
        EXPECT_TRUE(poll([&] { return !windowTitled("New web app").empty(); })) << appLog();
    } else {
        EXPECT_EQ(said.find("Your window manager takes the Super key"), std::string::npos) << said << appLog();
    }
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
