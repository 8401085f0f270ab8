// Puts web-app bundles on disk and keeps them current: writes new bundles, rewrites their
// details, replaces their web-host program, removes them. After each change that leaves a
// runnable bundle it signs it (a no-op on Linux) and registers it with the desktop
// (DesktopRegistration) under the `folders` the caller passes: the folders the command runs
// with, which need not be the process's own. An empty home registers nothing.
//
// File-system failures throw QuillbayError::failed whose message is the system's reason and
// the path ("Permission denied: /x/Contents/Info.plist."); steps done before are not undone.
// Signing and registration never make an operation fail, but for one case: a desktop entry
// that Quillbay did not write is in the way (DesktopRegistration::requireOwnEntry's
// QuillbayError::config, exit status 2); install finds that out before it writes anything.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/paths/CreatedPaths.h"
#include "core/paths/UserFolders.h"
#include "core/web/WebAppBundlePlan.h"

namespace qb::WebBundleWriter {

// Creates Contents/MacOS and Contents/Resources under plan.bundlePath, writes Info.plist,
// Resources/stub.json and Resources/AppIcon.icns. When hostBinary is given and something exists
// there, replaces Contents/MacOS/QuillbayWebHost with a copy of it (mode 0755), then signs and
// registers under folders. Without a host program nothing else happens and no error is raised.
// When it will register (a host program, a home), an id another program's entry goes by is
// refused first (DesktopRegistration::requireFreeId), with nothing written. The bundle folder
// and the folders on its way, when they did not exist, and the registration's new files and
// folders are noted in `created` (when given), also when a later step throws.
void install(const WebAppBundlePlan& plan, const std::optional<std::string>& hostBinary,
             std::span<const std::uint8_t> icon, const UserFolders& folders, CreatedPaths* created = nullptr);

// Deletes the bundle folder and the desktop registration of bundleIdentifier under folders.
// Nothing at the path: only the registration goes. Throws QuillbayError::failed, deleting
// nothing, when the path is a symbolic link or not a folder, or when its Contents/Info.plist
// can be read and does not name bundleIdentifier as CFBundleIdentifier; throws
// DesktopRegistration::requireOwnEntry's error, deleting nothing, when a desktop entry that
// Quillbay did not write is at the identifier's entry path.
void remove(const std::string& bundlePath, std::string_view bundleIdentifier, const UserFolders& folders);

// Rewrites Info.plist and stub.json of the bundle at bundlePath from the plan, then signs and
// registers it under folders when it holds its web-host program. No Contents folder: nothing
// happens.
void refreshDetails(const std::string& bundlePath, const WebAppBundlePlan& plan, const UserFolders& folders);

// Replaces the bundle's web-host program with a copy of hostBinary (mode 0755), then signs and
// registers it with `identifier` under folders. Nothing happens when nothing exists at hostBinary
// or the bundle has no Contents folder.
void refreshHost(const std::string& bundlePath, const std::string& hostBinary, std::string_view identifier,
                 const UserFolders& folders);

// CFBundleIdentifier of the bundle's Contents/Info.plist, trimmed of white space and line
// breaks; none when the file is missing, unreadable, not a property list, not a dictionary at
// the top, the value is not text, or it is empty after trimming.
std::optional<std::string> bundleIdentifier(const std::string& bundlePath);

// hostDigest() of the file's bytes, or none when it cannot be read.
std::optional<std::string> digest(const std::string& filePath);

}  // namespace qb::WebBundleWriter
