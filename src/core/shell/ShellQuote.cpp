// Shell quoting and word splitting; see ShellQuote.h for the exact rules.
#include "core/shell/ShellQuote.h"

#include <cstdint>

#include <unicode/utf8.h>

#include "core/base/UnicodeText.h"
#include "core/base/Utf8.h"

namespace qb::ShellQuote {

std::string single(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'') {
            out += "'\"'\"'";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

std::string command(const std::vector<std::string>& argv) {
    std::string out;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) out += ' ';
        out += single(argv[i]);
    }
    return out;
}

std::string launchScript(std::string_view workingDirectory, const std::vector<std::string>& argv) {
    std::string out = "#!/bin/sh\n";
    out += "cd -- ";
    out += single(workingDirectory);
    out += " || exit 1\n";
    out += "exec ";
    out += command(argv);
    return out;
}

// Reads code points rather than grapheme clusters: an argument that starts with a combining
// mark would otherwise fuse with the opening quote written by single() and break the round trip.
std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    UChar32 openQuote = 0;
    bool escaped = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;  // malformed UTF-8 is read as the replacement character
        if (escaped) {
            Utf8::appendScalar(current, static_cast<char32_t>(c));
            escaped = false;
            continue;
        }
        if (c == '\\' && openQuote != '\'') {
            escaped = true;
            continue;
        }
        if (openQuote != 0) {
            if (c == openQuote) {
                openQuote = 0;
            } else {
                Utf8::appendScalar(current, static_cast<char32_t>(c));
            }
            continue;
        }
        if (c == '\'' || c == '"') {
            openQuote = c;
            continue;
        }
        if (UnicodeText::isRegexSpace(static_cast<char32_t>(c))) {
            if (!current.empty()) {
                words.push_back(std::move(current));
                current.clear();
            }
            continue;
        }
        Utf8::appendScalar(current, static_cast<char32_t>(c));
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

}  // namespace qb::ShellQuote
