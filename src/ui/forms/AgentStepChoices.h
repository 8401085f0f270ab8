// The agent-hotkey step of the setup window without the widgets: which agent and terminal are
// offered and preselected from the configuration, and what Continue stores.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/paths/HomeRelative.h"
#include "core/config/GeneralConfig.h"
#include "core/setup/SetupChoices.h"

namespace qb {

struct AgentStepChoices {
    std::vector<SetupAgent> agents;        // found on the PATH; `command` is the full path
    std::vector<SetupTerminal> terminals;  // installed terminals, plus a kept unknown one
    std::vector<std::string> detected;     // the installed terminals' names, as the picker shows them
    std::string agentSelection = std::string(SetupChoices::customAgentID);  // a found path or "custom"
    std::string customCommand;            // shell words, as typed or re-quoted
    std::string terminalSelection;        // the chosen terminal's id

    // Fills the lists and preselects from the configuration: a one-word command equal to a found
    // agent's path selects that agent; any other command selects "custom" and shows it re-quoted;
    // no command selects the first found agent (or "custom"). The configured terminal stays
    // selected when installed, and also when the Linux table does not know it (it is kept as an
    // extra entry named by its id, so Continue stores it unchanged); a known but missing terminal,
    // or the "com.apple.Terminal" of older default files, gives the first installed one.
    // `terminals` are those installed here (LinuxTerminals::installed); with none, the system's
    // default terminal alone is offered. `defaultApp` names the app the default terminal opens
    // ("GNOME Terminal"), which its entry shows: "Default terminal (GNOME Terminal)".
    static AgentStepChoices load(const GeneralConfig& general, std::vector<SetupAgent> agents,
                                 std::vector<SetupTerminal> terminals, const std::string& defaultApp = {});

    // The caption under the terminal picker: "Detected terminal apps: " and the installed
    // terminals' names; empty when none was found.
    std::string detectedCaption() const;

    bool customSelected() const { return agentSelection == SetupChoices::customAgentID; }
    // The text field shows when nothing was found or "Custom command" is chosen.
    bool showsCommandField() const { return agents.empty() || customSelected(); }

    // The agent command Continue stores: the typed words for "custom", else the chosen path.
    std::vector<std::string> argv() const;
};

namespace AgentStepText {

// The executable's file name: the last path component of the command.
std::string fileName(std::string_view command);
// "found · " and the path with the home folder shortened to "~" (only at a "/" boundary).
std::string foundDetail(std::string_view command, std::string_view home);
// The path with a leading home folder replaced by "~" when it ends there or at a "/".
using qb::homeRelative;

}  // namespace AgentStepText
}  // namespace qb
