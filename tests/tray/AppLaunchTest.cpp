// Programs the tray app starts, end to end on the private X server: what they inherit, how a
// terminal program is started, and what a launch that shows no window answers. Each test writes
// the chords it presses into its own config.toml.
#include <chrono>

#include "TrayAppFixture.h"
#include "app/LauncherEntry.h"

namespace qb::tray::test {
namespace {

class AppLaunchTest : public TrayAppFixture {
protected:
    // Quillbay's own launcher entry, as `cmake --install` puts it: it claims windows of the
    // class Quillbay, so a program that inherited the app's window name would be taken for the
    // app itself.
    void installLauncherEntry() {
        writeFile(home_ / ".local/share/applications/app.quillbay.mac.desktop", LauncherEntry::text(QB_MENU_PROGRAM));
    }

    // The xterm windows once there are `count` of them; empty when they do not come.
    std::vector<xcb_window_t> xterms(std::size_t count) {
        std::vector<xcb_window_t> found;
        if (!waitUntil([&] { return (found = windowsOfClass("XTerm")).size() == count; })) return {};
        return found;
    }

    // "instance/class" of the window, and whether its program has RESOURCE_NAME set.
    std::string classAndName(xcb_window_t window) {
        const auto read = x11::X11Window::read(connection(), window);
        if (!read || !read->pid) return "(unreadable)";
        std::string out = read->wmInstance + "/" + read->wmClass;
        for (const std::string& entry : environmentOf(*read->pid)) {
            if (entry.rfind("RESOURCE_NAME=", 0) == 0) out += " " + entry;
        }
        return out;
    }

    void closeAll(const std::string& wmClass) {
        for (xcb_window_t window : windowsOfClass(wmClass)) closeWindow(window);
        EXPECT_TRUE(waitUntil([&] { return windowsOfClass(wmClass).empty(); }));
    }
};

TEST_F(AppLaunchTest, ProgramsStartedByChordsAreThemselves) {
    installLauncherEntry();
    writeFile(configPath(), std::string(baseConfig) +
                                "agent_hotkey_enabled = true\n"
                                "agent_hotkey = \"ctrl+opt+shift+y\"\n"
                                "agent_command = [\"sleep\", \"600\"]\n"
                                "terminal_bundle_id = \"xterm\"\n"
                                "\n[hotkeys]\n\"ctrl+opt+y\" = { bundle = \"debian-xterm\" }\n");
    AppProcess& app = startApp();
    Client& other = openTerm("org.example.Other", "400x300+700+100");

    typeChord("ctrl+alt+y");
    const auto started = xterms(1);
    ASSERT_EQ(started.size(), 1u) << appLog();
    EXPECT_EQ(classAndName(started[0]), "xterm/XTerm");

    // Known as XTerm, not as the app: the second press brings it forward, no second copy.
    activate(other);
    typeChord("ctrl+alt+y");
    EXPECT_TRUE(waitUntil([&] { return x11::X11Windows::activeWindow(connection()) == started[0]; })) << appLog();
    EXPECT_EQ(windowsOfClass("XTerm").size(), 1u);

    // The agent's terminal too.
    typeChord("ctrl+alt+shift+y");
    const auto both = xterms(2);
    ASSERT_EQ(both.size(), 2u) << appLog();
    EXPECT_EQ(classAndName(both[1] == started[0] ? both[0] : both[1]), "xterm/XTerm");

    closeAll("XTerm");
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// Regression: the agent's terminal was titled "agent.command", the launch script's name. It is
// titled after the agent.
TEST_F(AppLaunchTest, TheAgentsTerminalIsTitledAfterTheAgent) {
    const fs::path agent = home_ / "bin/myagent";
    fs::create_directories(agent.parent_path());
    writeFile(agent, "#!/bin/sh\nexec sleep 600\n");
    fs::permissions(agent, fs::perms(0755));
    writeFile(configPath(), std::string(baseConfig) +
                                "agent_hotkey_enabled = true\n"
                                "agent_hotkey = \"ctrl+opt+shift+y\"\n"
                                "agent_command = [\"" + agent.string() + "\", \"--resume\"]\n"
                                "terminal_bundle_id = \"xterm\"\n");
    AppProcess& app = startApp();
    typeChord("ctrl+alt+shift+y");
    const auto started = xterms(1);
    ASSERT_EQ(started.size(), 1u) << appLog();
    // As the window list reads it (xterm sets only WM_NAME for a plain title).
    std::optional<std::string> title;
    EXPECT_TRUE(waitUntil([&] {
        const auto read = x11::X11Window::read(connection(), started[0]);
        return (title = read ? read->title : std::nullopt) == "myagent";
    })) << title.value_or("(no title)");
    EXPECT_EQ(tool("/usr/bin/xprop", {"-id", std::to_string(started[0]), "WM_NAME"}).stdout,
              "WM_NAME(STRING) = \"myagent\"\n");
    closeAll("XTerm");
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

// A program that runs in a terminal starts in the terminal the agent command uses, whose window
// the tile command places; an app that shows no window makes the command fail, never "Tiled",
// and one whose program fails at once says how it ended, without waiting out the wait.
TEST_F(AppLaunchTest, ATileStartsATerminalProgramInTheTerminalAndFailsWithoutAWindow) {
    writeFile(home_ / ".local/share/applications/qb-watch.desktop",
              "[Desktop Entry]\nType=Application\nName=Qb Watch\nExec=sleep 600\nTerminal=true\n");
    writeFile(home_ / ".local/share/applications/qb-quiet.desktop",
              "[Desktop Entry]\nType=Application\nName=Qb Quiet\nExec=true\n");
    writeFile(home_ / ".local/share/applications/qb-fails.desktop",
              "[Desktop Entry]\nType=Application\nName=Qb Fails\nExec=sh -c \"exit 3\"\n");
    writeFile(configPath(), std::string(baseConfig) + "terminal_bundle_id = \"xterm\"\n");
    AppProcess& app = startApp();

    auto tiled = quillbay({"tile", "qb-watch", "left-half"});
    EXPECT_EQ(tiled.exitCode, 0) << tiled.stderr << appLog();
    EXPECT_EQ(tiled.stdout, "Tiled qb-watch to left-half.\n");
    const auto started = xterms(1);
    ASSERT_EQ(started.size(), 1u) << appLog();
    // xterm keeps whole character cells, so it ends within one cell short of the slot.
    const Client started0{nullptr, started[0]};
    const auto inLeftHalf = [&] {
        const auto f = frameOf(started0);
        return f && f->x == 0 && f->y == 0 && f->width <= 640 && f->width > 620 && f->height <= 1080 && f->height > 1050;
    };
    EXPECT_TRUE(waitUntil(inLeftHalf)) << text(frameOf(started0));

    tiled = quillbay({"--timeout", "5", "tile", "qb-quiet", "right-half"});
    EXPECT_EQ(tiled.exitCode, 8);
    EXPECT_EQ(tiled.stdout, "");
    EXPECT_EQ(tiled.stderr, "Quillbay started Qb Quiet, but it showed no window within 4 seconds.\n");
    // The wait follows --timeout, ending before the tool stops waiting.
    tiled = quillbay({"--timeout", "3", "tile", "qb-quiet", "right-half"});
    EXPECT_EQ(tiled.stderr, "Quillbay started Qb Quiet, but it showed no window within 2 seconds.\n");
    // Told at the app's next look at its windows, long before the 59 seconds are up.
    const auto asked = std::chrono::steady_clock::now();
    tiled = quillbay({"--timeout", "60", "tile", "qb-fails", "right-half"});
    EXPECT_EQ(tiled.exitCode, 8);
    EXPECT_EQ(tiled.stderr, "Quillbay started Qb Fails, but it ended (status 3) before it showed a window.\n");
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(59));

    closeAll("XTerm");
    EXPECT_EQ(terminate(app), std::optional<int>(0)) << appLog();
}

}  // namespace
}  // namespace qb::tray::test
