// Path rewriting of the tool's arguments before they are run or sent to the app.
#include "cli/session/PathArguments.h"

#include <cstddef>

namespace qb::PathArguments {

namespace {

// Scans the arguments once, rewriting icon values in place and noting the positions of plain
// words. Only after the scan can the words show whether this is a skill command with a folder to
// resolve. Both kinds of path go through resolve(), which works on text and never looks at the
// disk.
bool isHomeRelative(std::string_view path) {
    return path == "~" || path.starts_with("~/");
}

}  // namespace

std::string resolve(std::string_view path, std::string_view workingDirectory) {
    if (path.empty() || path.front() == '/' || workingDirectory.empty()) return std::string(path);
    // Extra slashes go too, so with /w both "./a" and ".//a" give "/w/a". Segments of ".." are
    // kept: "../a" gives "/w/../a".
    while (path.starts_with("./")) {
        path.remove_prefix(2);
        while (path.starts_with("/")) path.remove_prefix(1);
    }
    std::string result(workingDirectory);
    if (path.empty() || path == ".") return result;
    if (result.back() != '/') result += '/';
    result += path;
    return result;
}

std::vector<std::string> absolute(std::vector<std::string> arguments, std::string_view workingDirectory) {
    if (workingDirectory.empty()) return arguments;
    // Positions rather than copies, so the folder can be changed in place below.
    std::vector<std::size_t> words;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        std::string& argument = arguments[index];
        if (argument == "--") {
            for (std::size_t rest = index + 1; rest < arguments.size(); ++rest) words.push_back(rest);
            break;
        }
        if (argument == "--json" || argument == "--yes") continue;
        // The grammar stops at these, so nothing after them is a path it would read.
        if (argument == "--help" || argument == "-h" || argument == "--version") break;
        if (argument.starts_with("--")) {
            const std::string_view body = std::string_view(argument).substr(2);
            const std::size_t equals = body.find('=');
            if (equals != std::string_view::npos) {
                if (body.substr(0, equals) == "icon") {
                    argument = "--icon=" + resolve(body.substr(equals + 1), workingDirectory);
                }
                // The value is part of this argument, so the next one is scanned as usual.
                continue;
            }
            // An option without its value ends the scan, but the words found so far are still
            // examined below.
            if (index + 1 >= arguments.size()) break;
            if (body == "icon") arguments[index + 1] = resolve(arguments[index + 1], workingDirectory);
            ++index;  // the next argument is the option's value, whatever it holds
            continue;
        }
        words.push_back(index);
    }

    // With "--json skill install tools" the words are at 1, 2 and 3, so options in between don't
    // hide the folder, and "tools" becomes "/w/tools".
    if (words.size() >= 3 && arguments[words[0]] == "skill" &&
        (arguments[words[1]] == "install" || arguments[words[1]] == "uninstall")) {
        std::string& folder = arguments[words[2]];
        if (!isHomeRelative(folder)) folder = resolve(folder, workingDirectory);
    }
    return arguments;
}

}  // namespace qb::PathArguments
