// The terminals and the vectors that make each run one program come from the setup's table of
// Linux terminals, so the launcher knows every terminal the setup offers.
#include "app/AgentLauncher.h"

#include <filesystem>
#include <string>

#include "core/base/QuillbayError.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/QuillbayPaths.h"
#include "core/setup/LinuxTerminals.h"
#include "core/shell/ShellQuote.h"

namespace qb::AgentLauncher {

namespace {

std::optional<std::vector<std::string>> resolved(const std::vector<std::string>& command, port::ProgramPort& programs) {
    const auto path = programs.findProgram(command.front());
    if (!path) return std::nullopt;
    std::vector<std::string> result = command;
    result.front() = *path;
    return result;
}

}  // namespace

std::string lastComponent(const std::string& text) {
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::optional<std::vector<std::string>> terminalCommand(std::string_view terminalIdentifier, port::ProgramPort& programs,
                                                        const std::string& title) {
    if (!terminalIdentifier.empty()) {
        if (const auto terminal = LinuxTerminals::known(terminalIdentifier)) {
            if (auto command = resolved(LinuxTerminals::titled(*terminal, title), programs)) return command;
        }
        if (auto entry = programs.desktopEntryCommand(terminalIdentifier); entry && !entry->empty()) {
            entry->push_back("-e");
            return entry;
        }
    }
    // The default: Debian's alternative first, then whichever known terminal is installed.
    for (const LinuxTerminal& terminal : LinuxTerminals::table()) {
        if (auto command = resolved(LinuxTerminals::titled(terminal, title), programs)) return command;
    }
    return std::nullopt;
}

void launch(const std::vector<std::string>& argv, std::string_view terminalIdentifier, const UserFolders& folders,
            port::ProgramPort& programs) {
    if (argv.empty()) throw QuillbayError::failed("Set an agent command in Settings.");
    const std::string folder = QuillbayPaths::configDirectory(folders);
    std::filesystem::create_directories(folder);
    const std::string script = QuillbayPaths::commandFile(folders);
    AtomicFile::write(ShellQuote::launchScript(folder, argv), script, 0755);

    // Titled after the agent: terminals otherwise name the window after the script file.
    auto command = terminalCommand(terminalIdentifier, programs, lastComponent(argv.front()));
    if (!command) throw QuillbayError::failed("Quillbay could not find a terminal app.");
    command->push_back(script);
    if (!programs.spawn(*command)) throw QuillbayError::failed("Quillbay could not start the terminal.");
}

}  // namespace qb::AgentLauncher
