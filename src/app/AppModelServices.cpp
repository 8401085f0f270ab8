// The agent hotkey: the configured agent command in a terminal, with a toast naming both, or
// the settings window's agents tab with the reason it could not start.
#include "app/AppModel.h"

#include <exception>

#include "app/AgentLauncher.h"
#include "core/base/QuillbayError.h"

namespace qb {

void AppModel::launchAgent() {
    const GeneralConfig& general = config_.general;
    try {
        AgentLauncher::launch(general.agentCommand, general.terminalBundleIdentifier, folders(), ports_.programs);
    } catch (const QuillbayError& error) {
        setBanner(error.message);
        setSettingsTab(SettingsTab::agents);
        show(std::string(settingsWindow));
        return;
    } catch (const std::exception& error) {
        setBanner(error.what());
        setSettingsTab(SettingsTab::agents);
        show(std::string(settingsWindow));
        return;
    }
    // Named as people know it: the app behind x-terminal-emulator, not the alternative's name.
    const std::string terminal = terminalName(general.terminalBundleIdentifier).value_or("Terminal");
    const std::string command = general.agentCommand.empty() ? "" : AgentLauncher::lastComponent(general.agentCommand.front());
    overlay_.showAgentToast(terminal, command);
}

std::optional<std::string> AppModel::terminalName(const std::string& identifier) {
    return AgentLauncher::terminalName(identifier, ports_.programs, *ports_.apps.installed());
}

}  // namespace qb
