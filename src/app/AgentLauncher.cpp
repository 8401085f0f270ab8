// The terminal table maps an identifier to the vector that makes that terminal run one
// program. Each terminal spells "run this" differently (kitty takes the program bare,
// gnome-terminal and wezterm want "--"), so the table is fixed rather than guessed.
#include "app/AgentLauncher.h"

#include <filesystem>
#include <string>

#include "core/base/QuillbayError.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/QuillbayPaths.h"
#include "core/shell/ShellQuote.h"

namespace qb::AgentLauncher {

namespace {

struct Terminal {
    std::string_view identifier;
    std::vector<std::string> command;  // program name first
};

const std::vector<Terminal>& terminals() {
    static const std::vector<Terminal> table = {
        {"x-terminal-emulator", {"x-terminal-emulator", "-e"}},
        {"org.gnome.Terminal", {"gnome-terminal", "--"}},
        {"org.gnome.Console", {"kgx", "--"}},
        {"org.kde.konsole", {"konsole", "-e"}},
        {"xfce4-terminal", {"xfce4-terminal", "-x"}},
        {"com.mitchellh.ghostty", {"ghostty", "-e"}},
        {"com.github.wez.wezterm", {"wezterm", "start", "--"}},
        {"org.alacritty", {"alacritty", "-e"}},
        {"Alacritty", {"alacritty", "-e"}},
        {"net.kovidgoyal.kitty", {"kitty"}},
        {"kitty", {"kitty"}},
        {"xterm", {"xterm", "-e"}},
    };
    return table;
}

std::optional<std::vector<std::string>> resolved(const std::vector<std::string>& command, port::ProgramPort& programs) {
    const auto path = programs.findProgram(command.front());
    if (!path) return std::nullopt;
    std::vector<std::string> result = command;
    result.front() = *path;
    return result;
}

}  // namespace

std::optional<std::vector<std::string>> terminalCommand(std::string_view terminalIdentifier,
                                                        port::ProgramPort& programs) {
    if (!terminalIdentifier.empty()) {
        for (const auto& terminal : terminals()) {
            if (terminal.identifier != terminalIdentifier) continue;
            if (auto command = resolved(terminal.command, programs)) return command;
        }
        if (auto entry = programs.desktopEntryCommand(terminalIdentifier); entry && !entry->empty()) {
            entry->push_back("-e");
            return entry;
        }
    }
    // The default: Debian's alternative first, then whichever known terminal is installed.
    for (const auto& terminal : terminals()) {
        if (auto command = resolved(terminal.command, programs)) return command;
    }
    return std::nullopt;
}

void launch(const std::vector<std::string>& argv, std::string_view terminalIdentifier, const std::string& home,
            port::ProgramPort& programs) {
    if (argv.empty()) throw QuillbayError::failed("Set an agent command in Settings.");
    const std::string folder = QuillbayPaths::configDirectory(home);
    std::filesystem::create_directories(folder);
    const std::string script = QuillbayPaths::commandFile(home);
    AtomicFile::write(ShellQuote::launchScript(folder, argv), script, 0755);

    auto command = terminalCommand(terminalIdentifier, programs);
    if (!command) throw QuillbayError::failed("Quillbay could not find a terminal app.");
    command->push_back(script);
    if (!programs.spawn(*command)) throw QuillbayError::failed("Quillbay could not start the terminal.");
}

}  // namespace qb::AgentLauncher
