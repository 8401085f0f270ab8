// The running desktop's keybinding settings, read with its own settings programs: `gsettings`
// for the GSettings schemas of GNOME, MATE and Cinnamon, `xfconf-query` for Xfce. Which desktop
// runs comes from $XDG_CURRENT_DESKTOP and the window manager's name.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ports/KeybindingSettingsPort.h"

namespace qb::linux_desktop {

class DesktopKeybindingSettings : public port::KeybindingSettingsPort {
public:
    // How long one reading may take, all its programs together: they answer in a few
    // milliseconds, a settings daemon started on demand in well under a second.
    static constexpr std::chrono::milliseconds patience{3000};

    // `windowManager` gives the running manager's name ("" without one); asked on each read,
    // since the manager can change while the app runs, and on the reading's thread.
    explicit DesktopKeybindingSettings(std::function<std::string()> windowManager);

    port::KeybindingReading read(const std::function<void(const std::string& program)>& starting) override;

private:
    std::function<std::string()> windowManager_;
};

}  // namespace qb::linux_desktop
