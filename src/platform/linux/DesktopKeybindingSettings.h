// The running desktop's keybinding settings, read with its own settings programs: `gsettings`
// for the GSettings schemas of GNOME, MATE and Cinnamon, `xfconf-query` for Xfce. Which desktop
// runs comes from $XDG_CURRENT_DESKTOP and the window manager's name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ports/KeybindingSettingsPort.h"

namespace qb::linux_desktop {

class DesktopKeybindingSettings : public port::KeybindingSettingsPort {
public:
    // `windowManager` gives the running manager's name ("" without one); asked on each read,
    // since the manager can change while the app runs.
    explicit DesktopKeybindingSettings(std::function<std::string()> windowManager);

    std::vector<std::string> boundAccelerators() override;

private:
    std::function<std::string()> windowManager_;
};

}  // namespace qb::linux_desktop
