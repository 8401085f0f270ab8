// Registers a web-app bundle with the Linux desktop: an XDG desktop entry in the user's
// applications folder (~/.local/share/applications) and the bundle's icon as a PNG in the state
// folder's icons (~/.local/share/quillbay/icons). Nothing is written inside the bundle itself,
// and an entry Quillbay did not write is never replaced, removed or hidden. The folders are
// always the caller's: the command's, never looked up from the environment here.
#pragma once

#include <string>
#include <string_view>

#include "core/paths/UserFolders.h"

namespace qb {
class CreatedPaths;
}

namespace qb::DesktopRegistration {

// QuillbayPaths::applicationsDirectory + "/" + DesktopEntry::fileId(bundleIdentifier) + ".desktop".
std::string entryPath(const UserFolders& folders, std::string_view bundleIdentifier);
// QuillbayPaths::iconsDirectory + "/" + DesktopEntry::fileId(bundleIdentifier) + ".png".
std::string iconPath(const UserFolders& folders, std::string_view bundleIdentifier);
// QuillbayPaths::applicationSupport + "/launchers/" + DesktopEntry::fileId(bundleIdentifier):
// where older versions linked to the web-host program of a bundle whose path held a "%" (the
// link lay in the same folder, so it failed when the data folder held one). Entries now start
// such a program through env (DesktopEntry::execLine); a link left there is removed whenever
// the entry is written or removed.
std::string launcherPath(const UserFolders& folders, std::string_view bundleIdentifier);

// Throws QuillbayError::config (exit status 2) "Quillbay left <entry> alone: it is a desktop
// entry Quillbay did not write." (with " Nothing was deleted." when `removing`) when something
// that is not an entry Quillbay wrote for the identifier (DesktopEntry::writtenFor; a file that
// cannot be read, a FIFO, a folder or a link to nothing count as not ours) is in the way:
//  - removing: at the entry's path;
//  - otherwise: anywhere the desktop would find an application under the same desktop-file id,
//    in the user's applications folder or a system one (each of folders.dataDirs +
//    "/applications"), also in subfolders ("kde/kate.desktop" is the id "kde-kate"), the
//    first found named: an entry of ours would hide that program under its id.
// Nothing there, ours, or an empty identifier: no error.
void requireOwnEntry(const UserFolders& folders, std::string_view bundleIdentifier, bool removing);

// requireOwnEntry for a registration about to be written: throws its refusal when another
// program's entry goes by the identifier, after removing an entry of ours (with its icon and
// launcher link) that would go on hiding that program under its id.
void requireFreeId(const UserFolders& folders, std::string_view bundleIdentifier);

// Writes the entry for the bundle (atomically, mode 0644): Name = the Info.plist's
// CFBundleDisplayName, else CFBundleName, else the folder name without ".app"; Exec = the
// bundle's Contents/MacOS/QuillbayWebHost (DesktopEntry::execLine); Icon =
// the largest PNG of Contents/Resources/AppIcon.icns, copied to iconPath() (no Icon key, and no
// icon file, when the icon file holds no PNG); StartupWMClass and X-Quillbay-Bundle = the
// identifier. Does nothing for an empty identifier. First refuses as requireFreeId does,
// writing nothing. Files and folders that did not exist before are noted in `created` (when
// given). Throws std::filesystem::filesystem_error when a file cannot be
// written.
void registerBundle(const UserFolders& folders, std::string_view bundlePath, std::string_view bundleIdentifier,
                    CreatedPaths* created = nullptr);

// Removes the entry, the icon and the launcher link of the identifier; missing files are fine.
// Does nothing for an empty identifier. Refuses an entry that is not ours as requireOwnEntry
// does (with `removing`), removing nothing. Throws std::filesystem::filesystem_error when a
// removal fails.
void unregisterBundle(const UserFolders& folders, std::string_view bundleIdentifier);

}  // namespace qb::DesktopRegistration
