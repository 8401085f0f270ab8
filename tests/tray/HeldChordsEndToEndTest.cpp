// Chords the desktop holds, end to end: the built app under openbox with the key bindings it is
// packaged with, and under xfwm4 and Xfce's settings daemon with their default ones. Both switch
// desktops on ctrl+alt+arrows, the focus chords of a config.toml an earlier version wrote, which
// stays as it is; the app tells of every chord it cannot register: `quillbay doctor` fails naming
// them, and a desktop notice (read from a stand-in notification service on the session bus) names
// them at start and again after an edit that adds one, never otherwise.
#include "SessionBus.h"
#include "TrayAppFixture.h"

namespace qb::tray::test {
namespace {

class HeldChordsEndToEndTest : public TrayAppFixture {
protected:
    void SetUp() override {
        const std::string wm = x11test::X11TestServer::windowManager();
        if (wm != "openbox-stock" && wm != "xfwm4") GTEST_SKIP() << "needs a manager with its own key bindings";
        TrayAppFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bus_ = std::make_unique<x11test::SessionBus>(home_.string(), std::vector<std::string>{});
        extraEnvironment_.push_back(bus_->environmentEntry());
        notices_ = std::make_unique<x11test::ChildProcess>(std::vector<std::string>{QB_FAKE_NOTIFICATIONS},
                                                           environment(), true);
        ASSERT_EQ(notices_->readLine(10000), std::optional<std::string>("ready"));
    }
    void TearDown() override {
        apps_.clear();
        notices_.reset();
        bus_.reset();
        TrayAppFixture::TearDown();
    }

    // The next notice, "<summary>\t<body>".
    std::optional<std::string> nextNotice() { return notices_->readLine(20000); }

    std::unique_ptr<x11test::SessionBus> bus_;
    std::unique_ptr<x11test::ChildProcess> notices_;
};

// The chords of a config.toml an earlier version wrote: Ctrl+Alt, Ctrl+Alt+Shift for the moves.
const std::string ctrlAltConfig = std::string(baseConfig) +
                                  "arrange_layer_hotkey = \"ctrl+opt+space\"\n"
                                  "agent_hotkey = \"ctrl+opt+a\"\n"
                                  "new_app_hotkey = \"ctrl+opt+n\"\n"
                                  "layout_hotkey = \"ctrl+opt+l\"\n"
                                  "\n"
                                  "[tile_hotkeys]\n"
                                  "focus_left = \"ctrl+opt+left\"\n"
                                  "focus_down = \"ctrl+opt+down\"\n"
                                  "focus_up = \"ctrl+opt+up\"\n"
                                  "focus_right = \"ctrl+opt+right\"\n"
                                  "focus_h = \"ctrl+opt+h\"\n"
                                  "focus_j = \"ctrl+opt+j\"\n"
                                  "focus_k = \"ctrl+opt+k\"\n"
                                  "move_left = \"ctrl+opt+shift+left\"\n"
                                  "move_down = \"ctrl+opt+shift+down\"\n"
                                  "move_up = \"ctrl+opt+shift+up\"\n"
                                  "move_right = \"ctrl+opt+shift+right\"\n"
                                  "move_h = \"ctrl+opt+shift+h\"\n"
                                  "move_j = \"ctrl+opt+shift+j\"\n"
                                  "move_k = \"ctrl+opt+shift+k\"\n"
                                  "move_l = \"ctrl+opt+shift+l\"\n"
                                  "layout_1 = \"ctrl+opt+1\"\n"
                                  "layout_2 = \"ctrl+opt+2\"\n"
                                  "layout_3 = \"ctrl+opt+3\"\n"
                                  "layout_4 = \"ctrl+opt+4\"\n"
                                  "layout_5 = \"ctrl+opt+5\"\n"
                                  "layout_6 = \"ctrl+opt+6\"\n"
                                  "fill = \"ctrl+opt+f\"\n"
                                  "previous_display = \"ctrl+opt+leftbracket\"\n"
                                  "next_display = \"ctrl+opt+rightbracket\"\n"
                                  "exit_return = \"ctrl+opt+return\"\n"
                                  "exit_escape = \"ctrl+opt+escape\"\n";

std::string notice(const std::string& chords) {
    return "Chords your desktop uses\tYour desktop already uses " + chords +
           ", so Quillbay cannot use them: pick other chords in Settings › Hotkeys.";
}

TEST_F(HeldChordsEndToEndTest, DoctorAndOneNoticeNameEveryChordTheDesktopHolds) {
    // Both hold the four focus chords, and Xfce's settings daemon the layout chord (it locks the
    // screen), fill (the file manager) and exit (xkill); xfwm4 also moves windows to another
    // workspace on three of the move chords, which it binds on each window (its shortcut
    // settings tell). Each holds another chord the file does not use: openbox C-A-Tab, xfwm4
    // C-A-d (show the desktop).
    const bool xfwm4 = x11test::X11TestServer::windowManager() == "xfwm4";
    const std::string held = xfwm4 ? "Ctrl+Alt+L, Ctrl+Alt+←, Ctrl+Alt+↓, Ctrl+Alt+↑, Ctrl+Alt+→, Ctrl+Alt+Shift+←, "
                                     "Ctrl+Alt+Shift+↑, Ctrl+Alt+Shift+→, Ctrl+Alt+F and Ctrl+Alt+Esc"
                                   : "Ctrl+Alt+←, Ctrl+Alt+↓, Ctrl+Alt+↑ and Ctrl+Alt+→";
    const std::string added = xfwm4 ? "ctrl+opt+d" : "ctrl+opt+tab";
    const std::string heldWithAdded = std::string(xfwm4 ? "Ctrl+Alt+D, " : "Ctrl+Alt+Tab, ") + held;
    writeFile(configPath(), ctrlAltConfig);
    AppProcess& app = startApp();
    EXPECT_EQ(nextNotice(), notice(held)) << appLog();

    auto doctor = quillbay({"doctor"});
    EXPECT_EQ(doctor.exitCode, 8);
    EXPECT_NE(doctor.stderr.find("\n[fail] hotkey: Your desktop already uses " + held +
                                 ", so Quillbay cannot use them: pick other chords in Settings › Hotkeys.\n"),
              std::string::npos)
        << doctor.stderr;

    // help, answered by the running app, marks them where it names them.
    auto help = quillbay({"help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.stdout.find("  Focus: Ctrl+Alt+← (held), Ctrl+Alt+↓ (held), Ctrl+Alt+↑ (held), "
                               "Ctrl+Alt+→ (held),\n"),
              std::string::npos)
        << help.stdout;
    EXPECT_NE(help.stdout.find("\n(held): your desktop already uses the chord, so it does nothing here; pick another "
                               "in Settings › Hotkeys.\n"),
              std::string::npos)
        << help.stdout;

    // A free chord tells nothing; the held one that follows is told, with all the others.
    EXPECT_EQ(quillbay({"hotkey", "set", "ctrl+opt+shift+9", "org.example.Free"}).exitCode, 0);
    EXPECT_EQ(quillbay({"hotkey", "set", added, "org.example.Held"}).exitCode, 0);
    EXPECT_EQ(nextNotice(), notice(heldWithAdded)) << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
    // The file keeps its chords: nothing rewrites them to the new defaults.
    EXPECT_NE(readFile(configPath()).find(ctrlAltConfig), std::string::npos);
}

// A fresh home on a desktop as it comes, its window manager with its own settings and shortcut
// daemon: no default chord is held there, and one typed through the X server reaches Quillbay.
class DefaultChordsEndToEndTest : public TrayAppFixture {};

TEST_F(DefaultChordsEndToEndTest, AFreshHomeHoldsNoDefaultChordAndTheyArrive) {
    fs::remove(configPath());
    AppProcess& app = startApp();
    EXPECT_NE(readFile(configPath()).find("arrange_layer_hotkey = \"ctrl+opt+cmd+space\"\n"), std::string::npos);

    auto doctor = quillbay({"doctor"});
    EXPECT_EQ(doctor.stdout.find("Your desktop already uses"), std::string::npos) << doctor.stdout;
    EXPECT_EQ(doctor.stderr.find("Your desktop already uses"), std::string::npos) << doctor.stderr;

    // Super goes down first: IceWM takes Super pressed after another modifier for itself.
    typeChord("super+ctrl+alt+n");
    EXPECT_TRUE(poll([&] { return !windowTitled("New web app").empty(); })) << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
