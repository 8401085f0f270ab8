// Reading one XDG desktop entry: the keys of its [Desktop Entry] group that name, show and
// start an application, and its Exec line as an argument vector. Never runs anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appid/InstalledApp.h"

namespace qb::DesktopEntryFile {

// Larger than any real entry, translations included.
inline constexpr std::size_t maxBytes = 1024 * 1024;

// The application entry at `path`, given the id it goes by; nullopt when it is not a regular
// file (a FIFO is never waited for), cannot be read, is larger than maxBytes, is no
// Type=Application entry, or is Hidden=true. Localized keys ("Name[de]") are
// skipped; string escapes (\s \n \t \r \\) are undone; names are repaired as UTF-8.
std::optional<InstalledApp> read(const std::string& path, std::string id);

// The entry's Exec as the argument vector to start, by the Desktop Entry rules: blanks
// separate arguments; double quotes group, with \" \` \$ \\ escaping inside them; "%%" is "%".
// Field codes with no file or address to pass are removed: %f %F %u %U and the deprecated
// %d %D %n %N %v %m (an argument made only of them goes); %i becomes "--icon" and the Icon
// value (nothing without an Icon), %c the Name, %k the entry's path. nullopt for an unbalanced
// quote or when no argument is left.
std::optional<std::vector<std::string>> launchArguments(const InstalledApp& app);

// The program an Exec line starts, as a file name without folder: the first argument, past a
// leading "env" and its NAME=value settings. "" when there is none.
std::string programName(std::string_view exec);

}  // namespace qb::DesktopEntryFile
