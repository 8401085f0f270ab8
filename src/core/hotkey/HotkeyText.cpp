// Unicode text steps of the chord reader, on ICU; ASCII takes a fast path because nearly all
// chord text is ASCII.
#include "core/hotkey/HotkeyText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace qb::HotkeyText {
namespace {

// Cleans, trims and case-maps UTF-8 text with functions that share no state. Trimming returns a
// view into the caller's text, so that text must outlive the result, while the others return new
// strings. Repair comes first for untrusted bytes, because trimming and casing expect valid UTF-8.
// The ASCII test goes through unsigned char, since a signed char would make bytes from 0x80 up
// negative and pass them.
bool isAscii(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const char* bytes(std::string_view text) noexcept { return text.data(); }

}  // namespace

std::string validUtf8(std::string_view text) {
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    bool valid = true;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes(text), i, length, c);
        // U8_NEXT gives a negative value for a malformed sequence, and one is enough to need the
        // converter.
        if (c < 0) {
            valid = false;
            break;
        }
    }
    if (valid) return std::string(text);

    // ICU's converter maps every malformed sequence to U+FFFD.
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length)).toUTF8String(out);
    return out;
}

std::string_view trimmed(std::string_view text) noexcept {
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes(text), next, length, c);
        // Decoding advances a copy, so start moves only past whole white-space characters.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        start = next;
    }
    std::int32_t end = length;
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        // With start as the lower limit, the backward scan cannot cross the trimmed front;
        // all-white text skips this loop and gives an empty view.
        U8_PREV(bytes(text), start, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string lowerCased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return out;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string upperCased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

}  // namespace qb::HotkeyText
