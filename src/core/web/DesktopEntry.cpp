// Desktop-entry text. Names and paths come from the user, so every value is escaped: a line
// break or control character in a name must never add a key such as a second Exec.
#include "core/web/DesktopEntry.h"

#include <unicode/utf8.h>

#include <optional>

namespace qb::DesktopEntry {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";
constexpr std::string_view ownerKey = "X-Quillbay-Bundle";

// Trims without copying: the result points into the caller's buffer and must not outlive it. A
// carriage return is dropped only at the end, where a CRLF file leaves one. Text of nothing but
// blanks gives an empty view.
std::string_view trimmedSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool isIdCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::string fileId(std::string_view bundleIdentifier) {
    std::string id;
    for (const char ch : bundleIdentifier) {
        // Unsigned, because a byte above 0x7F can be negative as a plain char, and c >> 4 would
        // then index outside hexDigits.
        const auto c = static_cast<unsigned char>(ch);
        if (isIdCharacter(c)) {
            id += ch;
            continue;
        }
        // The underscore is outside the kept set, so in the result it only ever starts an escape:
        // "a_b" gives "a_5Fb", while "a_5Fb" gives "a_5F5Fb".
        id += '_';
        id += hexDigits[c >> 4];
        id += hexDigits[c & 0x0F];
    }
    return id;
}

std::string escapeValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        // Moves i past the whole character and sets c, negative for ill-formed bytes. Each
        // continue in the switch goes on to the next character, skipping the range check and the
        // copy below.
        U8_NEXT(bytes, i, length, c);
        switch (c) {
            case '\\': out += "\\\\"; continue;
            case '\n': out += "\\n"; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case ' ':
                // Readers drop white space after "=", so a leading space needs its escape.
                out += start == 0 ? "\\s" : " ";
                continue;
            default: break;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {  // also invalid UTF-8 (c < 0)
            out += "\uFFFD";
            continue;
        }
        out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return out;
}

std::string quoteExecArgument(std::string_view argument) {
    std::string out = "\"";
    for (const char c : argument) {
        // This backslash belongs to the Exec quoting; escapeValue() later doubles it, so "$" ends
        // up as "\\$" in the file. Testing single bytes is enough, since these ASCII characters
        // never occur inside a multibyte UTF-8 sequence.
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string execLine(std::string_view executable) {
    if (executable.find('%') == std::string_view::npos) return quoteExecArgument(executable);
    if (executable.find('=') == std::string_view::npos) return "env " + quoteExecArgument(executable);
    const std::size_t slash = executable.rfind('/');
    // For "/a=50%/x" the slash is at 6 and the result is env "--chdir=/a=50%%" "./x". With the
    // only slash at 0 the substring would be empty, so the root is named outright.
    const std::string_view folder = slash == 0 ? std::string_view("/") : executable.substr(0, slash);
    return "env " + quoteExecArgument("--chdir=" + std::string(folder)) + " " +
           quoteExecArgument("./" + std::string(executable.substr(slash + 1)));
}

std::string text(const Fields& fields) {
    std::string out = "[Desktop Entry]\nType=Application\n";
    out += "Name=" + escapeValue(fields.name) + "\n";
    out += "Exec=" + escapeValue(execLine(fields.executable)) + "\n";
    if (fields.icon) out += "Icon=" + escapeValue(*fields.icon) + "\n";
    out += "StartupWMClass=" + escapeValue(fields.startupWMClass) + "\n";
    if (fields.categories) out += "Categories=" + escapeValue(*fields.categories) + "\n";
    if (fields.owner) out += std::string(ownerKey) + "=" + escapeValue(*fields.owner) + "\n";
    return out;
}

bool writtenFor(std::string_view text, std::string_view bundleIdentifier) {
    // Comparing in escaped form means the file's values need no unescaping. The views below point
    // into the caller's text.
    const std::string identifier = escapeValue(bundleIdentifier);
    std::optional<std::string_view> owner;
    std::optional<std::string_view> windowClass;
    std::optional<std::string_view> exec;
    bool inMainGroup = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed is still read: line takes the rest and text becomes
        // empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.starts_with('[')) {
            // Any other group header turns matching off, so an Exec in an action's group is not
            // taken for the main one.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) continue;
        const std::string_view key = trimmedSpaces(line.substr(0, equals));
        const std::string_view value = trimmedSpaces(line.substr(equals + 1));
        // The first of a repeated key counts, as desktop readers take it.
        if (key == ownerKey && !owner) owner = value;
        if (key == "StartupWMClass" && !windowClass) windowClass = value;
        if (key == "Exec" && !exec) exec = value;
    }
    // An owner key decides alone: with a different owner the answer is false even if
    // StartupWMClass matches.
    if (owner) return *owner == identifier;
    // An unset windowClass compares unequal. The env form from execLine() does not start with a
    // quote, so such an entry is recognised only by its owner key.
    return windowClass == identifier && exec && exec->starts_with('"') &&
           exec->ends_with("/Contents/MacOS/QuillbayWebHost\"");
}

}  // namespace qb::DesktopEntry
