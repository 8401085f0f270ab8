// A plain line reader for the [Desktop Entry] group: the keys needed here are read in their
// unlocalized form only.
#include "core/appid/DesktopEntryFile.h"

#include <sstream>

#include "core/base/Utf8.h"
#include "core/paths/RegularFile.h"

namespace qb::DesktopEntryFile {

namespace {

// Backslash escapes of string values: \s \n \t \r \\.
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

std::string trimmedBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// One argument of an Exec line before its field codes are expanded; `started` tells an empty
// quoted argument ("") from no argument at all.
struct Word {
    std::string text;
    bool started = false;
};

// nullopt for an open quote.
std::optional<std::vector<Word>> split(std::string_view exec) {
    std::vector<Word> out;
    Word current;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       (exec[i + 1] == '"' || exec[i + 1] == '`' || exec[i + 1] == '$' || exec[i + 1] == '\\')) {
                current.text += exec[++i];
            } else {
                current.text += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            if (current.started) out.push_back(std::move(current));
            current = Word{};
            continue;
        }
        current.started = true;
        if (c == '"') {
            quoted = true;
            continue;
        }
        current.text += c;
    }
    if (quoted) return std::nullopt;
    if (current.started) out.push_back(std::move(current));
    return out;
}

std::string baseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::optional<InstalledApp> read(const std::string& path, std::string id) {
    // Anyone who can write an applications folder can put a FIFO there: the read must not wait.
    const std::optional<std::string> text = RegularFile::read(path, maxBytes);
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    InstalledApp app;
    app.id = std::move(id);
    app.path = path;
    bool inEntry = false;
    bool application = false;
    bool hidden = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trimmedBlanks(std::string_view(line).substr(0, equals));
        const std::string value = trimmedBlanks(std::string_view(line).substr(equals + 1));
        if (key == "Type") application = value == "Application";
        else if (key == "Name") app.name = Utf8::sanitized(unescape(value));
        else if (key == "Exec") app.exec = unescape(value);
        else if (key == "Icon") app.icon = Utf8::sanitized(unescape(value));
        else if (key == "StartupWMClass") app.startupWMClass = Utf8::sanitized(unescape(value));
        else if (key == "Terminal") app.terminal = value == "true";
        else if (key == "Hidden") hidden = value == "true";
    }
    if (!application || hidden) return std::nullopt;
    return app;
}

std::optional<std::vector<std::string>> launchArguments(const InstalledApp& app) {
    const auto words = split(app.exec);
    if (!words) return std::nullopt;
    std::vector<std::string> out;
    for (const Word& word : *words) {
        const std::string& text = word.text;
        if (text == "%i") {
            // The icon goes as two arguments, or not at all.
            if (!app.icon.empty()) {
                out.push_back("--icon");
                out.push_back(app.icon);
            }
            continue;
        }
        std::string expanded;
        bool removedCode = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%' || i + 1 == text.size()) {
                expanded += text[i];
                continue;
            }
            const char code = text[++i];
            switch (code) {
                case '%': expanded += '%'; break;
                case 'c': expanded += app.name; break;
                case 'k': expanded += app.path; break;
                // Files and addresses (none are passed), the deprecated codes, an %i inside a
                // longer argument and any unknown code stand for nothing.
                default: removedCode = true; break;
            }
        }
        // "%U" alone leaves no argument behind; "--file=%f" leaves "--file=".
        if (expanded.empty() && removedCode) continue;
        out.push_back(std::move(expanded));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::string programName(std::string_view exec) {
    const auto words = split(exec);
    if (!words) return "";
    std::size_t i = 0;
    if (i < words->size() && baseName((*words)[i].text) == "env") {
        ++i;
        while (i < words->size() && (*words)[i].text.find('=') != std::string::npos) ++i;
    }
    if (i == words->size()) return "";
    return baseName((*words)[i].text);
}

}  // namespace qb::DesktopEntryFile
