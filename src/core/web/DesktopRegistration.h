// Registers a web-app bundle with the Linux desktop: an XDG desktop entry in the user's
// applications folder (~/.local/share/applications) and the bundle's icon as a PNG in the state
// folder's icons (~/.local/share/quillbay/icons). Nothing is written inside the bundle itself.
// The folders are always the caller's: the command's, never looked up from the environment here.
#pragma once

#include <string>
#include <string_view>

#include "core/paths/UserFolders.h"

namespace qb::DesktopRegistration {

// QuillbayPaths::applicationsDirectory + "/" + DesktopEntry::fileId(bundleIdentifier) + ".desktop".
std::string entryPath(const UserFolders& folders, std::string_view bundleIdentifier);
// QuillbayPaths::iconsDirectory + "/" + DesktopEntry::fileId(bundleIdentifier) + ".png".
std::string iconPath(const UserFolders& folders, std::string_view bundleIdentifier);

// Writes the entry for the bundle (atomically, mode 0644): Name = the Info.plist's
// CFBundleDisplayName, else CFBundleName, else the folder name without ".app"; Exec = the
// bundle's Contents/MacOS/QuillbayWebHost; Icon = the largest PNG of
// Contents/Resources/AppIcon.icns, copied to iconPath() (no Icon key, and no icon file, when the
// icon file holds no PNG); StartupWMClass = the identifier. Does nothing for an empty
// identifier. Throws std::filesystem::filesystem_error when a file cannot be written.
void registerBundle(const UserFolders& folders, std::string_view bundlePath, std::string_view bundleIdentifier);

// Removes the entry and the icon of the identifier; missing files are fine. Does nothing for
// an empty identifier. Throws std::filesystem::filesystem_error when a removal fails.
void unregisterBundle(const UserFolders& folders, std::string_view bundleIdentifier);

}  // namespace qb::DesktopRegistration
