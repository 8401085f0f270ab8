// Agent-hotkey step rules; see AgentStepChoices.h.
#include "ui/forms/AgentStepChoices.h"

#include <algorithm>

#include "core/setup/LinuxTerminals.h"
#include "core/shell/ShellQuote.h"

namespace qb {

// Builds the form state from the stored settings and the installed agents and terminals, then
// turns the chosen agent back into an argument vector. load() completes both lists first, because
// each preselection is looked up in them. A stored command that matches no found agent travels as
// text: load() quotes its words into customCommand and argv() splits that text again. The terminal
// choice is kept as an id, so changing a display name does not affect it.
AgentStepChoices AgentStepChoices::load(const GeneralConfig& general, std::vector<SetupAgent> agents,
                                        std::vector<SetupTerminal> terminals, const std::string& defaultApp) {
    AgentStepChoices choices;
    choices.agents = std::move(agents);
    const LinuxTerminal& fallback = LinuxTerminals::table().front();
    for (SetupTerminal& terminal : terminals) {
        // "Default terminal" alone does not say which app opens.
        if (terminal.bundleIdentifier == fallback.desktopId && !defaultApp.empty() && defaultApp != terminal.name) {
            // The id stays as it was, so the selection below still matches. The name test keeps an
            // entry from reading "X (X)".
            terminal.name += " (" + defaultApp + ")";
        }
        // Copied after the suffix is added, so the caption and the picker show the same name, and
        // before the fallback entry below, which must not count as detected.
        choices.detected.push_back(terminal.name);
    }
    choices.terminals = std::move(terminals);
    if (choices.terminals.empty()) choices.terminals.push_back({fallback.name, fallback.desktopId});

    const std::vector<std::string>& argv = general.agentCommand;
    const auto found = [&](const std::string& word) {
        return std::any_of(choices.agents.begin(), choices.agents.end(),
                           [&](const SetupAgent& agent) { return agent.command == word; });
    };
    // Only a single word can select a found agent. A path followed by an argument goes to the
    // custom branch, which keeps the argument; there agentSelection simply stays at its "custom"
    // default.
    if (argv.size() == 1 && found(argv.front())) {
        choices.agentSelection = argv.front();
    } else if (!argv.empty()) {
        choices.customCommand = ShellQuote::command(argv);
    } else if (!choices.agents.empty()) {
        choices.agentSelection = choices.agents.front().command;
    }

    const std::string& configured = general.terminalBundleIdentifier;
    const bool installed = std::any_of(choices.terminals.begin(), choices.terminals.end(),
                                       [&](const SetupTerminal& t) { return t.bundleIdentifier == configured; });
    const bool stockDefault = configured == "com.apple.Terminal";  // older default files
    if (installed) {
        choices.terminalSelection = configured;
    } else if (!configured.empty() && !stockDefault && !LinuxTerminals::find(configured)) {
        choices.terminals.push_back({configured, configured});
        choices.terminalSelection = configured;
    } else if (!choices.terminals.empty()) {
        choices.terminalSelection = choices.terminals.front().bundleIdentifier;
    }
    return choices;
}

std::string AgentStepChoices::detectedCaption() const {
    if (detected.empty()) return {};
    std::string caption = "Detected terminal apps: ";
    for (std::size_t i = 0; i < detected.size(); ++i) caption += (i ? ", " : "") + detected[i];
    return caption + ".";
}

std::vector<std::string> AgentStepChoices::argv() const {
    if (customSelected()) return ShellQuote::split(customCommand);
    if (agentSelection.empty()) return {};
    return {agentSelection};
}

namespace AgentStepText {

std::string fileName(std::string_view command) {
    // "/usr/bin/tool" gives "tool", a command without a slash is returned whole, and one ending in
    // a slash gives an empty name.
    const std::size_t slash = command.rfind('/');
    return std::string(slash == std::string_view::npos ? command : command.substr(slash + 1));
}

std::string foundDetail(std::string_view command, std::string_view home) {
    return "found \xC2\xB7 " + homeRelative(command, home);
}

}  // namespace AgentStepText
}  // namespace qb
