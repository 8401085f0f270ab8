// Where the mark of a saved app finds its icon, without the widgets: the files to try, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths/UserFolders.h"

namespace qb::ui {

// Its own icon file (the config's "icon"), the icon the desktop has registered for its bundle
// identifier, then the icon of the bundle named after it in the web apps folder. Listed whether
// or not they exist; the mark shows the first that loads as an image, so a file that is missing
// or no image gives way to the next.
std::vector<std::string> savedAppIconFiles(const UserFolders& folders, const std::optional<std::string>& iconPath,
                                           std::string_view bundleIdentifier, std::string_view name);

}  // namespace qb::ui
