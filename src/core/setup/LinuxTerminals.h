// The terminal apps Quillbay can open the agent in on Linux: each known by its desktop-file id,
// with the fixed argument vector that runs one program in it. Each terminal spells "run this"
// differently (kitty takes the program bare, gnome-terminal and wezterm want "--"), so the table
// is fixed rather than guessed. The setup window offers the ones installed on this machine; the
// agent launcher starts the chosen one from it. Nothing here ever runs a command line as text.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths/UserFolders.h"
#include "core/setup/SetupChoices.h"

namespace qb {

struct LinuxTerminal {
    std::string name;       // shown in the picker
    std::string desktopId;  // the desktop-file id without ".desktop"; what the setting stores
    // The program and its leading arguments; the command to run follows as separate words.
    std::vector<std::string> argv;
    // Other identifiers the same terminal goes by (another desktop-file id, the setup's id).
    std::vector<std::string> otherIds;
    // The option that sets the window's title, written before the title as its own word, or
    // glued to it when it ends in "="; empty for a terminal that takes none.
    std::string titleOption;
    friend bool operator==(const LinuxTerminal&, const LinuxTerminal&) = default;
};

namespace LinuxTerminals {

// The known terminals in the order offered; the first, the system's default terminal
// ("x-terminal-emulator"), is also the fallback when nothing else is found.
const std::vector<LinuxTerminal>& table();

// The entry with exactly this desktop-file id.
std::optional<LinuxTerminal> find(std::string_view desktopId);
// The entry known by this identifier: its desktop-file id or one of its other ids.
std::optional<LinuxTerminal> known(std::string_view identifier);

// The terminal's vector with the title set, right after the program (before the words that
// end its options): {"xterm", "-T", "claude", "-e"}, {"gnome-terminal", "--title=claude", "--"}.
// The vector alone for an empty title or a terminal that takes none.
std::vector<std::string> titled(const LinuxTerminal& terminal, const std::string& title);

// Whether a terminal is installed: a desktop file named after its id lies in one of `folders`
// (AppCatalogue::applicationFolders),
// or its program is an executable file in one of the absolute folders of `path`.
bool isInstalled(const LinuxTerminal& terminal, const std::vector<std::string>& folders, std::string_view path,
                 const std::function<bool(const std::string&)>& isFile,
                 const std::function<bool(const std::string&)>& isExecutable);

// The installed terminals in table order as setup choices (name, desktop-file id); empty when
// none passes.
std::vector<SetupTerminal> installed(const std::function<bool(const LinuxTerminal&)>& isInstalled);

// installed() for this machine: the process environment and the file system.
std::vector<SetupTerminal> installedHere(const UserFolders& user);

}  // namespace LinuxTerminals
}  // namespace qb
