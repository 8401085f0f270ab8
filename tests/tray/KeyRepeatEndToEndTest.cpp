// A chord held while the X server repeats its key, end to end: the built app, a repeat rate set
// as a user sets it (`xset r rate`) and the keys held through XTEST, so the server itself makes
// the repeats. The app of a held app chord starts once, however long the chord is held.
#include <signal.h>
#include <unistd.h>

#include "KeyRepeat.h"
#include "TrayAppFixture.h"
#include "platform/x11/X11Keyboard.h"

namespace qb::tray::test {
namespace {

class KeyRepeatEndToEndTest : public TrayAppFixture {
protected:
    void TearDown() override {
        apps_.clear();
        for (const std::string& argument : started_) {
            for (pid_t pid : processesRunning(argument)) ::kill(pid, SIGTERM);
        }
        TrayAppFixture::TearDown();
    }

    // An app whose program is `sleep <seconds>`: it shows no window, so the app is never
    // running for the chord, and every press that acts starts it again.
    void writeSleeper(const std::string& id, const std::string& seconds) {
        writeFile(home_ / ".local/share/applications" / (id + ".desktop"),
                  "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=sleep " + seconds + "\n");
        started_.push_back(seconds);
    }

    // The processes `sleep <argument>` now running.
    static std::vector<pid_t> processesRunning(const std::string& argument) {
        std::vector<pid_t> out;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const std::string command = readFile(entry.path() / "cmdline");
            if (command == "sleep" + std::string(1, '\0') + argument + std::string(1, '\0')) out.push_back(std::stoi(name));
        }
        return out;
    }

    std::vector<std::string> started_;
};

// The reproduction a user runs: `quillbay hotkey set ctrl+alt+super+g <app>; xset r rate 500 25`
// and the chord held for more than a second, past the release watchdog. A second chord typed
// after it starts its own app: once that one runs, every press before it was handled.
TEST_F(KeyRepeatEndToEndTest, HeldAppChordStartsItsAppOnce) {
    const std::string held = "7001." + std::to_string(::getpid());
    const std::string marker = "7002." + std::to_string(::getpid());
    writeSleeper("qb-held", held);
    writeSleeper("qb-marker", marker);
    AppProcess& app = startApp();
    ASSERT_EQ(quillbay({"hotkey", "set", "ctrl+alt+super+g", "qb-held"}).exitCode, 0);
    ASSERT_EQ(quillbay({"hotkey", "set", "ctrl+alt+super+m", "qb-marker"}).exitCode, 0);

    ASSERT_TRUE(x11test::setKeyRepeat(server().display(), 500, 25));
    x11test::KeyRepeatWatch watch(server().display());
    const auto g = x11::X11Keyboard(connection()).keycode(0x05);
    ASSERT_TRUE(g);
    ASSERT_EQ(tool("/usr/bin/xdotool", {"keydown", "Control_L", "keydown", "Alt_L", "keydown", "Super_L", "keydown", "g"})
                  .exitCode,
              0);
    // 1.2 s at this rate: the press and 17 repeats. The chord acts while it is still down, when
    // its release watchdog stops waiting for the key-up.
    EXPECT_TRUE(poll([&] { return watch.presses(*g) >= 18; })) << watch.presses(*g) << " presses";
    EXPECT_TRUE(poll([&] { return !processesRunning(held).empty(); })) << appLog();
    ASSERT_EQ(tool("/usr/bin/xdotool", {"keyup", "g", "keyup", "Super_L", "keyup", "Alt_L", "keyup", "Control_L"})
                  .exitCode,
              0);
    typeChord("ctrl+alt+super+m");
    ASSERT_TRUE(poll([&] { return processesRunning(marker).size() == 1; })) << appLog();
    EXPECT_EQ(processesRunning(held).size(), 1u) << watch.presses(*g) << " presses of G";

    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
    EXPECT_EQ(sanitizerReports(), "");
}

}  // namespace
}  // namespace qb::tray::test
