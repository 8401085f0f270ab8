// Chords the desktop holds, end to end: the built app under openbox with the key bindings it is
// packaged with, and under xfwm4 and Xfce's settings daemon with their default ones. Both switch
// desktops on ctrl+alt+arrows, the focus chords of the default config.toml, which stays as it
// is; the app tells of every chord it cannot register: `quillbay doctor` fails naming them, and a
// desktop notice (read from a stand-in notification service on the session bus) names them at
// start and again after an edit that adds one, never otherwise.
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

std::string notice(const std::string& chords) {
    return "Chords your desktop uses\tYour desktop already uses " + chords +
           ", so Quillbay cannot use them: pick other chords in Settings › Hotkeys.";
}

TEST_F(HeldChordsEndToEndTest, DoctorAndOneNoticeNameEveryChordTheDesktopHolds) {
    // Both hold the four focus chords, and Xfce's settings daemon the layout chord (it locks the
    // screen), fill (the file manager) and exit (xkill); each holds another chord the default
    // file does not use: openbox C-A-Tab, xfwm4 C-A-d (show the desktop).
    const bool xfwm4 = x11test::X11TestServer::windowManager() == "xfwm4";
    const std::string held = xfwm4 ? "Ctrl+Alt+L, Ctrl+Alt+←, Ctrl+Alt+↓, Ctrl+Alt+↑, Ctrl+Alt+→, Ctrl+Alt+F and Ctrl+Alt+Esc"
                                   : "Ctrl+Alt+←, Ctrl+Alt+↓, Ctrl+Alt+↑ and Ctrl+Alt+→";
    const std::string added = xfwm4 ? "ctrl+opt+d" : "ctrl+opt+tab";
    const std::string heldWithAdded = std::string(xfwm4 ? "Ctrl+Alt+D, " : "Ctrl+Alt+Tab, ") + held;
    AppProcess& app = startApp();
    EXPECT_EQ(nextNotice(), notice(held)) << appLog();

    auto doctor = quillbay({"doctor"});
    EXPECT_EQ(doctor.exitCode, 8);
    EXPECT_NE(doctor.stderr.find("\n[fail] hotkey: Your desktop already uses " + held +
                                 ", so Quillbay cannot use them: pick other chords in Settings › Hotkeys.\n"),
              std::string::npos)
        << doctor.stderr;

    // A free chord tells nothing; the held one that follows is told, with all the others.
    EXPECT_EQ(quillbay({"hotkey", "set", "ctrl+opt+shift+9", "org.example.Free"}).exitCode, 0);
    EXPECT_EQ(quillbay({"hotkey", "set", added, "org.example.Held"}).exitCode, 0);
    EXPECT_EQ(nextNotice(), notice(heldWithAdded)) << appLog();

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
