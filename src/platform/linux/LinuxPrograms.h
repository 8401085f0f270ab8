// Program starts on Linux: $PATH lookups, the installed desktop entries' command lines, and
// posix_spawn with an argument vector (never a shell).
#pragma once

#include "platform/ports/ProgramPort.h"
#include "platform/x11/DesktopEntryIndex.h"

namespace qb::linux_desktop {

class LinuxPrograms : public port::ProgramPort {
public:
    // An executable regular file named `name` in the first folder of $PATH that has one; a
    // name holding "/" is never looked up.
    std::optional<std::string> findProgram(std::string_view name) override;
    // Exec of <id>.desktop in the applications folders, split, field codes dropped.
    std::optional<std::vector<std::string>> desktopEntryCommand(std::string_view id) override;
    // In a session of its own, reaped in the background.
    bool spawn(const std::vector<std::string>& argv) override;

private:
    x11::DesktopEntryIndex entries_;
};

}  // namespace qb::linux_desktop
