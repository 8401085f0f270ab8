// The one rule that turns a web app's display name into its bundle folder in the apps folder.
// Every caller that derives a bundle path from a name (plan, add, remove, rename) uses it.
#pragma once

#include <string>
#include <string_view>

namespace qb::BundleFolder {

// The folder name "<name>.app" for a display name: "/", ":" and NUL become "-"; invalid UTF-8
// becomes U+FFFD. Throws QuillbayError::usage when the name is "", "." or "..", or holds any
// other control character (U+0001-U+001F, U+007F-U+009F).
std::string folderName(std::string_view displayName);

// appsRoot joined with folderName(displayName) as one path component. Throws what folderName
// throws, and QuillbayError::usage when the joined path's parent is not exactly appsRoot
// (compared lexically, trailing "/" ignored).
std::string bundlePath(std::string_view appsRoot, std::string_view displayName);

// True when `path`, compared lexically, names an entry directly inside appsRoot.
bool isDirectlyInside(std::string_view appsRoot, std::string_view path);

}  // namespace qb::BundleFolder
