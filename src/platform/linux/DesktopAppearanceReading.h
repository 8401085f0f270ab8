// What the running desktop says of its panels, dark or light, read where it keeps it: the
// settings portal first, then by $XDG_CURRENT_DESKTOP KDE's plasmarc and kdeglobals, LXQt's
// lxqt.conf and its theme's panel style, Xfce's settings (`xfconf-query`), or GNOME's settings
// (`gsettings`) and GTK's settings.ini. Files are read as regular files only; the programs and
// the portal run on one deadline for the whole reading. Blocks: run it off the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/look/Palette.h"

namespace qb::linux_desktop::DesktopAppearanceReading {

using Deadline = std::chrono::steady_clock::time_point;

// How long one reading may take, portal and programs together.
inline constexpr std::chrono::milliseconds patience{3000};

// Where the desktop's files are: the XDG base folders as the desktop's programs see them.
struct Places {
    std::string currentDesktop;                  // $XDG_CURRENT_DESKTOP
    std::string configHome;                      // $XDG_CONFIG_HOME, else home/.config
    std::vector<std::string> configDirs;         // $XDG_CONFIG_DIRS, else /etc/xdg
    std::string dataHome;                        // $XDG_DATA_HOME, else home/.local/share
    std::vector<std::string> dataDirs;           // $XDG_DATA_DIRS, else /usr/local/share, /usr/share
    static Places fromEnvironment(const std::string& home);
};

// The portal's colour scheme (PortalColorScheme::read), asked first.
using Portal = std::function<std::optional<std::uint32_t>(Deadline)>;

// What the desktop says; nothing when none of its sources makes a clear statement.
std::optional<look::Appearance> read(const Places& places, const Portal& portal);

}  // namespace qb::linux_desktop::DesktopAppearanceReading
