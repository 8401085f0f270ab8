// The agent hotkey: the script in the configured terminal and the toast naming both, or the
// settings window on the agents tab with the reason.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "AppModelFixture.h"
#include "core/config/ConfigFile.h"

namespace qb::test {
namespace {

class AgentLaunchTest : public AppModelFixture {};

TEST_F(AgentLaunchTest, NoCommandOpensTheAgentsTabWithTheReason) {
    AppModel& app = launch();
    app.launchAgent();
    desktop.runUntilIdle();
    EXPECT_EQ(app.banner(), "Set an agent command in Settings.");
    EXPECT_EQ(app.settingsTab(), SettingsTab::agents);
    EXPECT_TRUE(app.panel(AppModel::settingsWindow).has_value());
    EXPECT_TRUE(desktop.programs.spawned.empty());
}

TEST_F(AgentLaunchTest, CommandRunsInTheTerminalAndTheToastNamesBoth) {
    std::string text(ConfigFile::defaultText());
    text.replace(text.find("agent_command = []"), 18, "agent_command = [\"/usr/local/bin/claude\", \"--x\"]");
    text.replace(text.find("\"x-terminal-emulator\""), 21, "\"org.alacritty\"");
    writeConfig(text);
    desktop.programs.onPath["alacritty"] = "/usr/bin/alacritty";
    AppModel& app = launch();
    app.launchAgent();
    desktop.runUntilIdle();
    ASSERT_EQ(desktop.programs.spawned.size(), 1u);
    EXPECT_EQ(desktop.programs.spawned[0],
              (std::vector<std::string>{"/usr/bin/alacritty", "--title", "claude", "-e",
                                        home + "/.local/share/quillbay/agent.command"}));
    EXPECT_EQ(app.banner(), "");
    const auto toasts = desktop.overlays.of(port::SurfaceKind::agentToast, true);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(app.overlay().agentToast(), "Opening agent in Alacritty");
    EXPECT_EQ(app.overlay().agentDetail(), "claude · ~/.config/quillbay");
}

TEST_F(AgentLaunchTest, ToastNamesAnUnknownTerminalByItsIdentifier) {
    std::string text(ConfigFile::defaultText());
    text.replace(text.find("agent_command = []"), 18, "agent_command = [\"codex\"]");
    text.replace(text.find("\"x-terminal-emulator\""), 21, "\"com.example.Shell\"");
    writeConfig(text);
    desktop.programs.desktopEntries["com.example.Shell"] = {"/opt/shell/bin/shell"};
    AppModel& app = launch();
    app.launchAgent();
    desktop.runUntilIdle();
    ASSERT_EQ(desktop.programs.spawned.size(), 1u);
    EXPECT_EQ(desktop.programs.spawned[0].front(), "/opt/shell/bin/shell");
    EXPECT_EQ(app.overlay().agentToast(), "Opening agent in com.example.Shell");
}

// Regression: the toast said "Opening agent in x-terminal-emulator" while GNOME Terminal opened.
// The default terminal is named by what its link leads to (Debian's alternatives, a wrapper),
// as the table or the installed entry of that program calls it; a terminal stored by its id
// goes by the same name.
TEST_F(AgentLaunchTest, TheToastNamesTheTerminalThatOpensAsPeopleKnowIt) {
    const std::string bin = home + "/bin", alternatives = home + "/alternatives", apps = home + "/applications";
    for (const std::string& folder : {bin, alternatives, apps}) std::filesystem::create_directories(folder);
    for (const char* program : {"gnome-terminal.wrapper", "lxterminal", "x-terminal-emulator.real"}) {
        std::ofstream(bin + "/" + program) << "#!/bin/sh\n";
    }
    std::ofstream(apps + "/lxterminal.desktop") << "[Desktop Entry]\nType=Application\nName=LXTerminal\nExec=lxterminal\n";
    desktop.apps.setFolders({apps});
    struct Case {
        std::string configured;
        std::string alternative;  // what x-terminal-emulator's link leads to; empty: no link
        std::string toast;
    };
    const Case cases[] = {
        {"x-terminal-emulator", "gnome-terminal.wrapper", "Opening agent in GNOME Terminal"},
        {"", "gnome-terminal.wrapper", "Opening agent in GNOME Terminal"},  // the default
        {"x-terminal-emulator", "lxterminal", "Opening agent in LXTerminal"},
        {"x-terminal-emulator", "", "Opening agent in Default terminal"},
        {"org.gnome.Terminal", "", "Opening agent in GNOME Terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured + " -> " + c.alternative);
        std::filesystem::remove(bin + "/x-terminal-emulator");
        std::filesystem::remove(alternatives + "/x-terminal-emulator");
        if (c.alternative.empty()) {
            std::filesystem::copy_file(bin + "/x-terminal-emulator.real", bin + "/x-terminal-emulator");
        } else {
            std::filesystem::create_symlink(bin + "/" + c.alternative, alternatives + "/x-terminal-emulator");
            std::filesystem::create_symlink(alternatives + "/x-terminal-emulator", bin + "/x-terminal-emulator");
        }
        desktop.programs.onPath = {{"x-terminal-emulator", bin + "/x-terminal-emulator"},
                                   {"gnome-terminal", "/usr/bin/gnome-terminal"}};
        std::string text(ConfigFile::defaultText());
        text.replace(text.find("agent_command = []"), 18, "agent_command = [\"claude\"]");
        text.replace(text.find("\"x-terminal-emulator\""), 21, "\"" + c.configured + "\"");
        writeConfig(text);
        model.reset();
        AppModel& app = launch();
        desktop.runUntilIdle();  // the installed entries are read on a worker
        app.launchAgent();
        desktop.runUntilIdle();
        EXPECT_EQ(app.banner(), "");
        EXPECT_EQ(app.overlay().agentToast(), c.toast);
    }
}

}  // namespace
}  // namespace qb::test
