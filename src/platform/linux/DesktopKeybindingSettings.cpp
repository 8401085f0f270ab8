// Reading the desktop's keybinding settings; see DesktopKeybindingSettings.h.
#include "platform/linux/DesktopKeybindingSettings.h"

#include <cstdlib>

#include "core/hotkey/DesktopKeybindings.h"
#include "platform/linux/ProgramOutput.h"

namespace qb::linux_desktop {

DesktopKeybindingSettings::DesktopKeybindingSettings(std::function<std::string()> windowManager)
    : windowManager_(std::move(windowManager)) {}

std::vector<std::string> DesktopKeybindingSettings::boundAccelerators() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const DesktopKeybindings::Sources sources =
        DesktopKeybindings::sourcesFor(desktop ? desktop : "", windowManager_ ? windowManager_() : "");
    std::vector<std::string> bound;
    // A schema that is not installed makes gsettings fail: nothing is read from it.
    for (const std::string& schema : sources.schemas) {
        if (auto listing = ProgramOutput::read({"gsettings", "list-recursively", schema})) {
            auto found = DesktopKeybindings::gsettingsAccelerators(*listing);
            bound.insert(bound.end(), found.begin(), found.end());
        }
    }
    if (sources.xfconf) {
        if (auto listing = ProgramOutput::read({"xfconf-query", "-c", "xfce4-keyboard-shortcuts", "-l", "-v"})) {
            auto found = DesktopKeybindings::xfconfAccelerators(*listing);
            bound.insert(bound.end(), found.begin(), found.end());
        }
    }
    return bound;
}

}  // namespace qb::linux_desktop
