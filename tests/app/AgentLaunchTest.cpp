// The agent hotkey: the script in the configured terminal and the toast naming both, or the
// settings window on the agents tab with the reason.
#include <gmock/gmock.h>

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

}  // namespace
}  // namespace qb::test
