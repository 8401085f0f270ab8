// The agent hotkey: the configured agent command in a terminal, with a toast naming both, or
// the settings window's agents tab with the reason it could not start.
#include "app/AppModel.h"

#include <exception>

#include "app/AgentLauncher.h"
#include "core/appid/AppIds.h"
#include "core/base/QuillbayError.h"
#include "core/setup/SetupChoices.h"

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
    std::string terminal = "Terminal";
    if (!general.terminalBundleIdentifier.empty()) {
        // A terminal stored by its desktop-file id is called by its entry's Name.
        terminal = AppIds::entryName(general.terminalBundleIdentifier, *ports_.apps.installed())
                       .value_or(AgentLauncher::lastComponent(general.terminalBundleIdentifier));
    }
    for (const auto& known : SetupChoices::terminals()) {
        if (known.bundleIdentifier == general.terminalBundleIdentifier) {
            terminal = known.name;
            break;
        }
    }
    const std::string command = general.agentCommand.empty() ? "" : AgentLauncher::lastComponent(general.agentCommand.front());
    overlay_.showAgentToast(terminal, command);
}

}  // namespace qb
