// Launch at login as an XDG autostart entry: ~/.config/autostart/app.quillbay.mac.desktop (in
// $XDG_CONFIG_HOME when that is set)
// runs the installed app when the desktop session starts.
#pragma once

#include <string>
#include <string_view>

#include "core/paths/UserFolders.h"

namespace qb::LoginItem {

// The app's identifier, also the autostart entry's file name.
inline constexpr std::string_view identifier = "app.quillbay.mac";

// WM_CLASS of the app's windows, instance and class: the name a taskbar groups them under, and
// the StartupWMClass of the entries, so the desktop takes the windows for the entry's app.
inline constexpr std::string_view windowInstance = "quillbay";
inline constexpr std::string_view windowClass = "Quillbay";

// QuillbayPaths::autostartDirectory + "/app.quillbay.mac.desktop".
std::string entryPath(const UserFolders& folders);

// The entry's text: Name "Quillbay", Exec the program (quoted and escaped like every desktop
// entry we write), Icon the identifier (the icon theme's name of the app's icon) and
// StartupWMClass the windows' class.
std::string entryText(std::string_view program);

// True only when the entry file holds exactly entryText(program); an entry for another
// program (the app moved), or any other file there, counts as not enabled.
bool isEnabled(const UserFolders& folders, std::string_view program);

// On: writes the entry atomically (mode 0644). Off: removes the entry file when there is one.
// Throws std::filesystem::filesystem_error when the file cannot be written or removed.
void setEnabled(bool enabled, const UserFolders& folders, std::string_view program);

}  // namespace qb::LoginItem
