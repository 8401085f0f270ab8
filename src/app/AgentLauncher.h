// Starts the configured coding-agent command in a terminal: writes the launch script
// agent.command and runs it in the chosen terminal app, always from an argument vector.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/appid/InstalledApp.h"
#include "core/paths/UserFolders.h"
#include "platform/ports/ProgramPort.h"

namespace qb::AgentLauncher {

// The command that runs a program in the terminal `terminalIdentifier`, without the program
// (the script path goes last):
//  - an identifier of LinuxTerminals' table (a desktop-file id or another id of the same
//    terminal) whose program is on $PATH: its fixed vector, e.g. {"/usr/bin/gnome-terminal", "--"};
//  - any other non-empty identifier that names an installed desktop entry (a desktop-file id):
//    that entry's command line followed by "-e";
//  - otherwise the session's default terminal: the first on $PATH of x-terminal-emulator and
//    the table's other programs, in table order.
// None when no terminal can be found. The identifier is only ever looked up, never run.
// A terminal of the table that takes a title gets `title` as its window's title.
std::optional<std::vector<std::string>> terminalCommand(std::string_view terminalIdentifier, port::ProgramPort& programs,
                                                        const std::string& title = {});

// The part of `text` after its last "/", or the whole text without one: the name an agent's
// command or a terminal's identifier goes by.
std::string lastComponent(const std::string& text);

// What people call the terminal terminalCommand() starts for this identifier. Its program is
// followed through symbolic links (Debian's x-terminal-emulator is one, through
// /etc/alternatives, and "gnome-terminal.wrapper" stands for gnome-terminal) and named by
// LinuxTerminals' table ("GNOME Terminal"; "Default terminal" for an x-terminal-emulator that
// leads nowhere else), else by the Name of the installed entry that runs it, else by its file
// name. An identifier run as an installed entry goes by that entry's Name, else by the
// identifier. nullopt when no terminal can be found.
std::optional<std::string> terminalName(std::string_view terminalIdentifier, port::ProgramPort& programs,
                                        const std::vector<InstalledApp>& apps);

// 1. argv empty: throws QuillbayError failed "Set an agent command in Settings.".
// 2. Makes QuillbayPaths::configDirectory(folders) (the script's working folder) and writes
//    ShellQuote::launchScript of it and argv to QuillbayPaths::commandFile(folders), mode 0755,
//    replacing the last one; file-system errors are thrown as std::filesystem::filesystem_error
//    and nothing is started.
// 3. Starts terminalCommand() + the script's path, the terminal titled after the agent: the last
//    path component of argv's first word ("claude" for /usr/local/bin/claude), not the
//    script's file name. Throws QuillbayError failed
//    "Quillbay could not find a terminal app." without a terminal, and
//    "Quillbay could not start the terminal." when the start fails at once.
void launch(const std::vector<std::string>& argv, std::string_view terminalIdentifier, const UserFolders& folders,
            port::ProgramPort& programs);

}  // namespace qb::AgentLauncher
