// The fixed agent and terminal choices of the first-run setup, their detection on this machine,
// and the addresses of the two privacy panes. The setup window and the controller read them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// A coding agent offered by the setup; identified by `command`.
struct SetupAgent {
    std::string name;
    std::string command;
    const std::string& id() const { return command; }
    friend bool operator==(const SetupAgent&, const SetupAgent&) = default;
};

// A terminal app offered by the setup; identified by `bundleIdentifier`.
struct SetupTerminal {
    std::string name;
    std::string bundleIdentifier;
    const std::string& id() const { return bundleIdentifier; }
    friend bool operator==(const SetupTerminal&, const SetupTerminal&) = default;
};

namespace SetupChoices {

// The agent selection that stands for a command typed by the user.
inline constexpr std::string_view customAgentID = "custom";
inline constexpr std::string_view accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
inline constexpr std::string_view inputMonitoringSettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

// The seven known terminals, in the order offered; also names the terminal in the agent notice.
const std::vector<SetupTerminal>& terminals();
// The six known agents with their command words, in the order offered.
const std::vector<SetupAgent>& agents();

// Folders to look in for agent commands: the absolute entries of the PATH text split at ":",
// then "/opt/homebrew/bin", "/usr/local/bin", home + "/.local/bin", home + "/bin"; each folder
// only at its first occurrence (exact text).
std::vector<std::string> commandDirectories(std::string_view path, std::string_view home);

// For each known agent in table order, the first folder of commandDirectories() where folder +
// "/" + command passes `isExecutable` gives one agent whose command is that full path; agents
// found nowhere are left out.
std::vector<SetupAgent> installedAgents(std::string_view path, std::string_view home,
                                        const std::function<bool(const std::string&)>& isExecutable);

// The known terminals whose identifier passes `isInstalled`, in table order; never empty: when
// none passes, "Terminal" alone.
std::vector<SetupTerminal> installedTerminals(const std::function<bool(const std::string&)>& isInstalled);

}  // namespace SetupChoices
}  // namespace qb
