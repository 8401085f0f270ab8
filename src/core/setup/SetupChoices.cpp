// Fixed setup choices and their detection; see SetupChoices.h.
#include "core/setup/SetupChoices.h"

#include <algorithm>

namespace qb::SetupChoices {

// Holds the fixed terminal and agent tables and narrows them to what is installed. The checks
// themselves come in as callbacks, so the code here does not touch the file system. For agents,
// the search folders are built once and each table row is tried against them in order; terminals
// are checked by identifier alone. Results keep table order, so reordering a table changes what
// the user sees.
const std::vector<SetupTerminal>& terminals() {
    static const std::vector<SetupTerminal> table = {
        {"Terminal", "com.apple.Terminal"},
        {"iTerm", "com.googlecode.iterm2"},
        {"Ghostty", "com.mitchellh.ghostty"},
        {"Warp", "dev.warp.Warp-Stable"},
        {"WezTerm", "com.github.wez.wezterm"},
        {"Alacritty", "org.alacritty"},
        {"kitty", "net.kovidgoyal.kitty"},
    };
    return table;
}

const std::vector<SetupAgent>& agents() {
    static const std::vector<SetupAgent> table = {
        {"Claude", "claude"},     {"Codex", "codex"},       {"Cursor Agent", "cursor-agent"},
        {"Gemini", "gemini"},     {"OpenCode", "opencode"}, {"Aider", "aider"},
    };
    return table;
}

std::vector<std::string> commandDirectories(std::string_view path, std::string_view home) {
    std::vector<std::string> folders;
    const auto add = [&folders](std::string folder) {
        // A relative folder would be looked up from wherever the agent script runs, not from
        // where it was found, so only absolute folders count.
        if (folder.empty() || folder.front() != '/') return;
        // Compares exact text, so "/usr/bin" and "/usr/bin/" both stay in the list.
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) return;
        folders.push_back(std::move(folder));
    };
    std::size_t start = 0;
    // The <= lets an empty piece after a trailing colon through, which add() then drops.
    // "/a::b:/c" splits into "/a", "", "b" and "/c", leaving "/a" and "/c".
    while (start <= path.size()) {
        const std::size_t colon = path.find(':', start);
        const std::size_t end = colon == std::string_view::npos ? path.size() : colon;
        add(std::string(path.substr(start, end - start)));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // Added after the PATH entries, so a command found through PATH wins; a folder already listed
    // keeps its earlier place.
    add("/opt/homebrew/bin");
    add("/usr/local/bin");
    add(std::string(home) + "/.local/bin");
    add(std::string(home) + "/bin");
    return folders;
}

namespace {

// Appends one path component the way a file URL does: no doubled slash after the folder.
std::string joined(const std::string& folder, const std::string& name) {
    // Without this check the root folder "/" would give "//claude" instead of "/claude".
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::vector<SetupAgent> installedAgents(std::string_view path, std::string_view home,
                                        const std::function<bool(const std::string&)>& isExecutable) {
    const std::vector<std::string> folders = commandDirectories(path, home);
    std::vector<SetupAgent> found;
    for (const SetupAgent& agent : agents()) {
        for (const std::string& folder : folders) {
            std::string candidate = joined(folder, agent.command);
            if (!isExecutable(candidate)) continue;
            found.push_back({agent.name, std::move(candidate)});
            // Stops at the first hit, so each agent appears at most once, with the path from the
            // earliest folder.
            break;
        }
    }
    return found;
}

std::vector<SetupTerminal> installedTerminals(const std::function<bool(const std::string&)>& isInstalled) {
    std::vector<SetupTerminal> found;
    for (const SetupTerminal& terminal : terminals()) {
        if (isInstalled(terminal.bundleIdentifier)) found.push_back(terminal);
    }
    // The fallback is whichever row stands first in the table, so that row must remain a sensible
    // default.
    if (found.empty()) found.push_back(terminals().front());
    return found;
}

}  // namespace qb::SetupChoices
