// ICU-backed trimming, case mapping and character classes on UTF-8 text.
#include "core/base/UnicodeText.h"

#include <algorithm>
#include <cstdint>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace qb::UnicodeText {

namespace {

// ICU indexes with 32-bit integers; no text the system trims or compares comes near that size.
constexpr std::size_t icuLimit = static_cast<std::size_t>(INT32_MAX);

const std::uint8_t* bytes(std::string_view text) noexcept { return reinterpret_cast<const std::uint8_t*>(text.data()); }

bool isSpace(UChar32 c) noexcept { return c >= 0 && u_isUWhiteSpace(c); }

bool isAscii(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

}  // namespace

std::string_view trimmed(std::string_view text) noexcept {
    if (text.size() > icuLimit) return text;
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t after = start;
        UChar32 c = 0;
        U8_NEXT(bytes(text), after, length, c);
        if (!isSpace(c)) break;
        start = after;
    }
    // The backward walk stops at `start` so it never reads into the trimmed prefix.
    std::int32_t end = length;
    while (end > start) {
        std::int32_t before = end;
        UChar32 c = 0;
        U8_PREV(bytes(text), start, before, c);
        if (!isSpace(c)) break;
        end = before;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool containsWhitespace(std::string_view text) noexcept {
    if (text.size() > icuLimit) return false;
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes(text), i, length, c);
        if (isSpace(c)) return true;
    }
    return false;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) return asciiLowercased(text);
    if (text.size() > icuLimit) return std::string(text);
    std::string out;
    unicode(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string uppercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    if (text.size() > icuLimit) return std::string(text);
    std::string out;
    unicode(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (a.size() > icuLimit || b.size() > icuLimit) return false;
    return unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

// ICU's \s is exactly \p{White_Space}, vertical tab and NEL included.
bool isRegexSpace(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool isRegexDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool isRegexWord(char32_t c) {
    if (c == 0x200C || c == 0x200D) return true;
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const std::int8_t type = u_charType(code);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION;
}

bool isRegexLineTerminator(char32_t c) {
    return (c >= U'\n' && c <= U'\r') || c == U'\u0085' || c == U'\u2028' || c == U'\u2029';
}

char32_t next(std::string_view text, std::size_t& offset) {
    std::int32_t i = static_cast<std::int32_t>(offset);
    UChar32 c;
    U8_NEXT(bytes(text), i, static_cast<std::int32_t>(text.size()), c);
    offset = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

char32_t previous(std::string_view text, std::size_t& offset) {
    std::int32_t i = static_cast<std::int32_t>(offset);
    UChar32 c;
    U8_PREV(bytes(text), 0, i, c);
    offset = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

}  // namespace qb::UnicodeText
