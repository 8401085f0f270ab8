// Linux terminal table and its detection; see LinuxTerminals.h.
#include "core/setup/LinuxTerminals.h"

#include "core/appid/AppCatalogue.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace qb::LinuxTerminals {

// Each row holds the display name, the desktop id, the command up to where the program to run is
// added, further ids, and the title option. Row order matters: the searches return the first hit
// and the installed list keeps this order. The table is built on first use and lives until the
// program ends, so references to it stay valid.
const std::vector<LinuxTerminal>& table() {
    static const std::vector<LinuxTerminal> terminals = {
        // Debian asks every x-terminal-emulator to take -T and -e.
        {"Default terminal", "x-terminal-emulator", {"x-terminal-emulator", "-e"}, {}, "-T"},
        {"GNOME Terminal", "org.gnome.Terminal", {"gnome-terminal", "--"}, {}, "--title="},
        {"Console", "org.gnome.Console", {"kgx", "--"}, {}, "--title="},
        {"Konsole", "org.kde.konsole", {"konsole", "-e"}, {}, ""},
        {"Xfce Terminal", "xfce4-terminal", {"xfce4-terminal", "-x"}, {}, "--title="},
        {"Tilix", "com.gexperts.Tilix", {"tilix", "-e"}, {}, "--title="},
        {"Terminator", "terminator", {"terminator", "-x"}, {}, "--title="},
        {"kitty", "kitty", {"kitty"}, {"net.kovidgoyal.kitty"}, "--title"},
        {"Alacritty", "Alacritty", {"alacritty", "-e"}, {"org.alacritty"}, "--title"},
        {"WezTerm", "com.github.wez.wezterm", {"wezterm", "start", "--"}, {}, ""},
        {"Ghostty", "com.mitchellh.ghostty", {"ghostty", "-e"}, {}, "--title="},
        {"XTerm", "xterm", {"xterm", "-e"}, {}, "-T"},
    };
    return terminals;
}

std::optional<LinuxTerminal> find(std::string_view desktopId) {
    for (const LinuxTerminal& terminal : table()) {
        if (terminal.desktopId == desktopId) return terminal;
    }
    return std::nullopt;
}

std::optional<LinuxTerminal> known(std::string_view identifier) {
    // Main desktop ids of the whole table are tried before any alternative id, so an alternative
    // id can never hide another row's main one. For example, "org.alacritty" fails here and is
    // then found through the Alacritty row.
    if (auto terminal = find(identifier)) return terminal;
    for (const LinuxTerminal& terminal : table()) {
        for (const std::string& id : terminal.otherIds) {
            if (id == identifier) return terminal;
        }
    }
    return std::nullopt;
}

std::vector<std::string> titled(const LinuxTerminal& terminal, const std::string& title) {
    std::vector<std::string> argv = terminal.argv;
    // A terminal with no title option, such as Konsole, gets its plain command, so callers cannot
    // rely on the title being applied.
    if (title.empty() || terminal.titleOption.empty() || argv.empty()) return argv;
    std::vector<std::string> option;
    // A trailing "=" means that option and title form one argument, as in "--title=Setup";
    // otherwise they are two, as in "-T" and "Setup". No shell quoting is added, since each
    // element is a separate argument.
    if (terminal.titleOption.back() == '=') {
        option = {terminal.titleOption + title};
    } else {
        option = {terminal.titleOption, title};
    }
    // The option goes right after the program name because the last element, such as "-e" or "--",
    // must stay next to the command that follows. XTerm with the title "Setup" becomes xterm, -T,
    // Setup, -e.
    argv.insert(argv.begin() + 1, option.begin(), option.end());
    return argv;
}

namespace {

std::vector<std::string> absoluteEntries(std::string_view list) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t colon = list.find(':', start);
        const std::size_t end = colon == std::string_view::npos ? list.size() : colon;
        const std::string_view entry = list.substr(start, end - start);
        // Empty and relative entries are dropped, so the result does not depend on the current
        // folder: "/usr/bin::bin:/opt" leaves "/usr/bin" and "/opt".
        if (!entry.empty() && entry.front() == '/') entries.emplace_back(entry);
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return entries;
}

std::string joined(std::string folder, std::string_view name) {
    // Adds a slash only where none ends the folder, so "/usr/share/" is not doubled; an empty
    // folder becomes "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += name;
    return folder;
}

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    // The view points into the environment's own storage, which a later change of the variable may
    // invalidate, so a caller that keeps the value must copy it.
    return std::string_view(value);
}

}  // namespace

bool isInstalled(const LinuxTerminal& terminal, const std::vector<std::string>& folders, std::string_view path,
                 const std::function<bool(const std::string&)>& isFile,
                 const std::function<bool(const std::string&)>& isExecutable) {
    for (const std::string& folder : folders) {
        // A desktop file in any of the folders is enough, even if the program is not on the path.
        // The search for the program is the fallback for terminals without such a file.
        if (isFile(joined(folder, terminal.desktopId + ".desktop"))) return true;
    }
    if (terminal.argv.empty()) return false;
    for (const std::string& folder : absoluteEntries(path)) {
        // Only the program name is looked up; the remaining arguments, such as "start" in the
        // WezTerm row, play no part.
        if (isExecutable(joined(folder, terminal.argv.front()))) return true;
    }
    return false;
}

std::vector<SetupTerminal> installed(const std::function<bool(const LinuxTerminal&)>& isInstalled) {
    std::vector<SetupTerminal> found;
    for (const LinuxTerminal& terminal : table()) {
        if (isInstalled(terminal)) found.push_back({terminal.name, terminal.desktopId});
    }
    return found;
}

std::vector<SetupTerminal> installedHere(const UserFolders& user) {
    // Folders and path are worked out once and shared by the checks of all rows. An unset PATH
    // becomes empty text, which leaves only the desktop files to go by.
    const std::vector<std::string> folders = AppCatalogue::applicationFolders(user);
    const std::string path(environment("PATH").value_or(""));
    const auto isFile = [](const std::string& file) {
        std::error_code error;
        // The overload taking an error code reports a missing or unreachable file as false instead
        // of throwing.
        return std::filesystem::is_regular_file(file, error);
    };
    const auto isExecutable = [&isFile](const std::string& file) {
        // The file test is needed because X_OK also succeeds for a folder that may be searched.
        return isFile(file) && ::access(file.c_str(), X_OK) == 0;
    };
    return installed([&](const LinuxTerminal& terminal) {
        return LinuxTerminals::isInstalled(terminal, folders, path, isFile, isExecutable);
    });
}

}  // namespace qb::LinuxTerminals
