// Desktop-entry text. Names and paths come from the user, so every value is escaped: a line
// break or control character in a name must never add a key such as a second Exec.
#include "core/web/DesktopEntry.h"

#include <unicode/utf8.h>

namespace qb::DesktopEntry {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isIdCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::string fileId(std::string_view bundleIdentifier) {
    std::string id;
    for (const char ch : bundleIdentifier) {
        const auto c = static_cast<unsigned char>(ch);
        if (isIdCharacter(c)) {
            id += ch;
            continue;
        }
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
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    out += '"';
    return out;
}

std::string text(const Fields& fields) {
    std::string out = "[Desktop Entry]\nType=Application\n";
    out += "Name=" + escapeValue(fields.name) + "\n";
    out += "Exec=" + escapeValue(quoteExecArgument(fields.executable)) + "\n";
    if (fields.icon) out += "Icon=" + escapeValue(*fields.icon) + "\n";
    out += "StartupWMClass=" + escapeValue(fields.startupWMClass) + "\n";
    return out;
}

}  // namespace qb::DesktopEntry
