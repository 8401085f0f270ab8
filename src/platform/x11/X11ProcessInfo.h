// What /proc tells of a process the backend only knows by pid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb::x11::X11ProcessInfo {

// The command name (/proc/<pid>/comm without its newline); nullopt when the process is gone
// or unreadable.
std::optional<std::string> commandName(std::int32_t pid);

// The file names (no folder) of the process's program: its executable, then its argv[0] when
// that differs; empty when the process is gone or unreadable.
std::vector<std::string> programNames(std::int32_t pid);

}  // namespace qb::x11::X11ProcessInfo
