// Program starts on Linux: $PATH lookups, the installed desktop entries' command lines, and
// posix_spawn with an argument vector (never a shell).
#pragma once

#include <atomic>

#include "core/appid/AppCatalogue.h"
#include "platform/ports/ProgramPort.h"
#include "platform/x11/X11Connection.h"

namespace qb::linux_desktop {

class LinuxPrograms : public port::ProgramPort {
public:
    // `apps` and `connection` (the display the programs are started on, when there is one)
    // must outlive this object.
    explicit LinuxPrograms(AppCatalogue& apps, const x11::X11Connection* connection = nullptr)
        : apps_(apps), connection_(connection) {}
    // An executable regular file named `name` in the first folder of $PATH that has one; a
    // name holding "/" is never looked up.
    std::optional<std::string> findProgram(std::string_view name) override;
    // Exec of the entry the app id stands for (AppIds::entryOf), split, field codes expanded.
    std::optional<std::vector<std::string>> desktopEntryCommand(std::string_view id) override;
    // In a session of its own, reaped in the background.
    std::optional<std::int32_t> spawn(const std::vector<std::string>& argv) override;
    // The id is "quillbay-<our pid>-<count>-<16 random hexadecimal digits>", so that no other
    // program can put it on a window of its own ahead of the one started, and "_TIME<t>" after
    // it once the user pressed a key: the time of the latest key press, which the window manager
    // weighs when it decides whether the new window may take the focus.
    std::optional<NotifiedStart> spawnWithStartupId(const std::vector<std::string>& argv) override;
    // Every program this process started goes through ProcessLauncher, which keeps the endings.
    std::optional<ProcessEnd> ended(std::int32_t pid) override;

private:
    AppCatalogue& apps_;
    const x11::X11Connection* connection_;
    std::atomic<unsigned> starts_{0};
};

}  // namespace qb::linux_desktop
