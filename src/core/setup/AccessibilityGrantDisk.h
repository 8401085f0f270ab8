// Reads and writes accessibility-grant.txt, the build identifier of the last build that held
// the window-access permission (QuillbayPaths::accessibilityGrantFile gives its place).
#pragma once

#include <optional>
#include <string>

namespace qb::AccessibilityGrantDisk {

// The file's text with surrounding Unicode white space trimmed; nothing when the file is
// missing or unreadable, is not valid UTF-8, or trims to the empty text. Never throws.
std::optional<std::string> load(const std::string& path);

// Writes `build` and one line feed atomically with mode 0644, creating missing folders.
// Throws the file writer's error unchanged.
void save(const std::string& build, const std::string& path);

}  // namespace qb::AccessibilityGrantDisk
