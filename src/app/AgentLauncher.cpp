// The terminals and the vectors that make each run one program come from the setup's table of
// Linux terminals, so the launcher knows every terminal the setup offers.
#include "app/AgentLauncher.h"

#include <filesystem>
#include <string>

#include "core/appid/AppIds.h"
#include "core/appid/DesktopEntryFile.h"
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

// What people call the terminal whose program is at `path`: the program behind the path's
// links, by the table's name or an installed entry's.
std::string nameOfProgram(const std::string& path, const std::vector<InstalledApp>& apps) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    std::string program = lastComponent(error ? path : target.string());
    // Debian runs some terminals as x-terminal-emulator through a wrapper that reads its -e.
    constexpr std::string_view wrapper = ".wrapper";
    if (program.size() > wrapper.size() && program.ends_with(wrapper)) program.resize(program.size() - wrapper.size());
    // The table's own names first, the default's ("Default terminal") only when nothing else is
    // behind it.
    for (const LinuxTerminal& known : LinuxTerminals::table()) {
        if (!known.argv.empty() && known.argv.front() == program) return known.name;
    }
    const InstalledApp* entry = AppIds::entryOf(program, apps);
    for (const InstalledApp& app : apps) {
        if (entry) break;
        if (!app.terminal && DesktopEntryFile::programName(app.exec) == program) entry = &app;
    }
    return entry && !entry->name.empty() ? entry->name : program;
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

std::optional<std::string> terminalName(std::string_view terminalIdentifier, port::ProgramPort& programs,
                                        const std::vector<InstalledApp>& apps) {
    // The same choice as terminalCommand(), named.
    if (!terminalIdentifier.empty()) {
        if (const auto terminal = LinuxTerminals::known(terminalIdentifier)) {
            if (const auto path = programs.findProgram(terminal->argv.front())) return nameOfProgram(*path, apps);
        }
        if (auto entry = programs.desktopEntryCommand(terminalIdentifier); entry && !entry->empty()) {
            return AppIds::entryName(terminalIdentifier, apps).value_or(std::string(terminalIdentifier));
        }
    }
    for (const LinuxTerminal& terminal : LinuxTerminals::table()) {
        if (const auto path = programs.findProgram(terminal.argv.front())) return nameOfProgram(*path, apps);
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
