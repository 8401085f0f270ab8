// Starting other programs: lookups on $PATH and in the installed desktop entries, and starts
// from an argument vector (never a shell). Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb::port {

class ProgramPort {
public:
    virtual ~ProgramPort() = default;

    // The path of the executable `name` in a folder of $PATH; nullopt when none has it.
    virtual std::optional<std::string> findProgram(std::string_view name) = 0;

    // The command line of the installed desktop entry with this desktop-file id (without
    // ".desktop"), split into arguments with its field codes dropped; nullopt when there is no
    // such application entry.
    virtual std::optional<std::vector<std::string>> desktopEntryCommand(std::string_view id) = 0;

    // Starts argv[0] (a path, or a name looked up on $PATH) with these arguments, detached
    // from this process: its pid; nullopt when it could not be started.
    virtual std::optional<std::int32_t> spawn(const std::vector<std::string>& argv) = 0;

    // A start that was told a startup-notification id.
    struct NotifiedStart {
        std::int32_t pid = 0;
        std::string startupId;
    };
    // Starts argv as spawn() does, telling it (DESKTOP_STARTUP_ID) a startup-notification id
    // made for this start alone. A program that hands its window to another process, as a
    // terminal that is a server does, puts the id on that window, where
    // AccessibilityPort::startupId finds it. nullopt when it could not be started.
    virtual std::optional<NotifiedStart> spawnWithStartupId(const std::vector<std::string>& argv) = 0;

    // How a process ended: its exit status, or the signal that ended it.
    struct ProcessEnd {
        bool signalled = false;
        int code = 0;  // the exit status; the signal's number when signalled
        friend bool operator==(const ProcessEnd&, const ProcessEnd&) = default;
    };
    // How the process `pid` ended, when this program started it (here, or as the workspace's
    // openApplication) and it has ended; nullopt while it runs or when it is not known.
    virtual std::optional<ProcessEnd> ended(std::int32_t pid) = 0;
};

}  // namespace qb::port
