// Trimming, case mapping and character classes on UTF-8 text. ASCII text is answered here;
// only text outside ASCII reaches ICU (loaded on first use).
#include "core/base/UnicodeText.h"

#include <algorithm>
#include <cstdint>

#include "core/base/Icu.h"

namespace qb::UnicodeText {

namespace {

// ICU indexes with 32-bit integers; no text the system trims or compares comes near that size.
constexpr std::size_t icuLimit = static_cast<std::size_t>(INT32_MAX);

const std::uint8_t* bytes(std::string_view text) noexcept { return reinterpret_cast<const std::uint8_t*>(text.data()); }

bool isAsciiByte(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

// The White_Space characters of ASCII: tab, line feed, vertical tab, form feed, carriage
// return and space.
bool isAsciiSpace(char32_t c) noexcept { return c == U' ' || (c >= U'\t' && c <= U'\r'); }

bool isSpace(UChar32 c) noexcept {
    if (c < 0) return false;
    if (c < 0x80) return isAsciiSpace(static_cast<char32_t>(c));
    return Icu::functions().u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

// U8_PREV with `start` as the lower bound, its out-of-line part called through the loaded
// library; a negative value for an ill-formed sequence.
UChar32 previousFrom(std::string_view text, std::int32_t start, std::int32_t& i) noexcept {
    UChar32 c = bytes(text)[--i];
    if (!U8_IS_SINGLE(c)) c = Icu::functions().utf8_prevCharSafeBody(bytes(text), start, &i, c, -1);
    return c;
}

char asciiLower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Full case mapping in the root locale through ICU.
template <typename Map>
std::string mapped(std::string_view text, Map map) {
    const std::u16string source = Icu::utf16(text);
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string result = Icu::filled(
        static_cast<std::int32_t>(source.size()) + 16, status, [&](char16_t* out, std::int32_t capacity, UErrorCode& error) {
            return map(reinterpret_cast<UChar*>(out), capacity, reinterpret_cast<const UChar*>(source.data()),
                       static_cast<std::int32_t>(source.size()), "", &error);
        });
    std::string out;
    Icu::appendUtf8(out, result.data(), static_cast<std::int32_t>(result.size()));
    return out;
}

}  // namespace

bool isAscii(std::string_view text) noexcept { return std::all_of(text.begin(), text.end(), isAsciiByte); }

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
        if (!isSpace(previousFrom(text, start, before))) break;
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
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) return asciiLowercased(text);
    if (text.size() > icuLimit) return std::string(text);
    return mapped(text, Icu::functions().u_strToLower);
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
    return mapped(text, Icu::functions().u_strToUpper);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Two ASCII texts fold by their letters alone; a text outside ASCII can fold to ASCII
    // (the Kelvin sign to "k", "ß" to "ss"), so it goes to ICU.
    if (isAscii(a) && isAscii(b)) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
    }
    if (a.size() > icuLimit || b.size() > icuLimit) return false;
    const std::u16string left = Icu::utf16(a);
    const std::u16string right = Icu::utf16(b);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t order = Icu::functions().u_strCaseCompare(
        reinterpret_cast<const UChar*>(left.data()), static_cast<std::int32_t>(left.size()),
        reinterpret_cast<const UChar*>(right.data()), static_cast<std::int32_t>(right.size()), U_FOLD_CASE_DEFAULT,
        &status);
    return U_SUCCESS(status) && order == 0;
}

// ICU's \s is exactly \p{White_Space}, vertical tab and NEL included.
bool isRegexSpace(char32_t c) {
    if (c < 0x80) return isAsciiSpace(c);
    return Icu::functions().u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isRegexDigit(char32_t c) {
    if (c < 0x80) return c >= U'0' && c <= U'9';
    return Icu::functions().u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

bool isRegexWord(char32_t c) {
    // In ASCII: the letters (Alphabetic), the digits (Nd) and "_" (Pc); no marks.
    if (c < 0x80) {
        return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_';
    }
    if (c == 0x200C || c == 0x200D) return true;
    const Icu::Functions& icu = Icu::functions();
    const auto code = static_cast<UChar32>(c);
    if (icu.u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const std::int8_t type = icu.u_charType(code);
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
    const UChar32 c = previousFrom(text, 0, i);
    offset = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

}  // namespace qb::UnicodeText
