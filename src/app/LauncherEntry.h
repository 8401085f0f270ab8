// The tray app's own launcher entry: the desktop entry installed beside the program, so
// "Quillbay" is found among the user's applications and, started again from there, opens
// Settings (a second start only asks the running app to show them).
#pragma once

#include <string>
#include <string_view>

namespace qb::LauncherEntry {

// The desktop file id and icon name: the app's identifier.
inline constexpr std::string_view fileName = "app.quillbay.mac.desktop";
inline constexpr std::string_view iconName = "app.quillbay.mac";

// The autostart entry's text for `program` (Name, Exec, the icon from the icon theme,
// StartupWMClass) with a comment and the Utility category.
std::string text(std::string_view program);

}  // namespace qb::LauncherEntry
