// Program starts on Linux: $PATH lookups, the installed desktop entries' command lines, and
// posix_spawn with an argument vector (never a shell).
#pragma once

#include "core/appid/AppCatalogue.h"
#include "platform/ports/ProgramPort.h"

namespace qb::linux_desktop {

class LinuxPrograms : public port::ProgramPort {
public:
    // `apps` must outlive this object.
    explicit LinuxPrograms(AppCatalogue& apps) : apps_(apps) {}
    // An executable regular file named `name` in the first folder of $PATH that has one; a
    // name holding "/" is never looked up.
    std::optional<std::string> findProgram(std::string_view name) override;
    // Exec of the entry the app id stands for (AppIds::entryOf), split, field codes expanded.
    std::optional<std::vector<std::string>> desktopEntryCommand(std::string_view id) override;
    // In a session of its own, reaped in the background.
    std::optional<std::int32_t> spawn(const std::vector<std::string>& argv) override;

private:
    AppCatalogue& apps_;
};

}  // namespace qb::linux_desktop
