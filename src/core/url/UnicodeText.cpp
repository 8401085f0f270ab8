// ICU-backed character classes and case mapping for the hand-written scanners.
#include "core/url/UnicodeText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace qb::UnicodeText {

namespace {

// The ICU macros compare byte values, and bytes from 0x80 up would be negative where plain char is
// signed.
const std::uint8_t* bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }

}  // namespace

// The offset must lie below the text size, because the macro reads a byte before it tests
// anything. For a two-byte character at 0 the offset becomes 2.
char32_t next(std::string_view text, std::size_t& offset) {
    std::int32_t i = static_cast<std::int32_t>(offset);
    UChar32 c;
    U8_NEXT(bytes(text), i, static_cast<std::int32_t>(text.size()), c);
    offset = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

// The offset must be above 0, since the macro steps back before it reads. Byte 0 is the lower
// limit, so a broken sequence cannot lead it in front of the text.
char32_t previous(std::string_view text, std::size_t& offset) {
    std::int32_t i = static_cast<std::int32_t>(offset);
    UChar32 c;
    U8_PREV(bytes(text), 0, i, c);
    offset = static_cast<std::size_t>(i);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool isValidUtf8(std::string_view text) {
    const std::int32_t length = static_cast<std::int32_t>(text.size());
    // The macros count in 32 bits. Without this test a longer text could be narrowed to a small
    // length and be judged by its first bytes alone.
    if (static_cast<std::size_t>(length) != text.size()) return false;
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes(text), i, length, c);
        // The raw negative result is tested instead of calling next(), whose U+FFFD would look the
        // same as a U+FFFD really written in the text.
        if (c < 0) return false;
    }
    return true;
}

// Returns a view into the caller's text, so the result is valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        // Decoding moves a copy of the offset, so start stays on the first byte of the character
        // that stops the loop.
        std::size_t after = start;
        if (!u_isUWhiteSpace(static_cast<UChar32>(next(text, after)))) break;
        start = after;
    }
    std::size_t end = text.size();
    // Stopping at start keeps the two scans from crossing; text made of white space alone ends up
    // as an empty view.
    while (end > start) {
        std::size_t before = end;
        if (!u_isUWhiteSpace(static_cast<UChar32>(previous(text, before)))) break;
        end = before;
    }
    return text.substr(start, end - start);
}

// Works byte by byte without harming UTF-8, because the bytes of a multi-byte character are all
// 0x80 or above.
std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string lowercased(std::string_view text) {
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return asciiLowercased(text);
    std::string out;
    // The root locale keeps the result independent of the user's language; under Turkish rules "I"
    // would become a dotless i. The byte length may change.
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

bool isRegexSpace(char32_t c) {
    // Vertical tab and U+0085 are control characters outside this list, so they are not spaces
    // here although trimmed() removes them.
    if (c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r') return true;
    const std::int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isRegexDigit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }

bool isRegexWord(char32_t c) {
    // The two joiners are format characters, which neither the alphabetic property nor the
    // categories below would accept.
    if (c == 0x200C || c == 0x200D) return true;
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const std::int8_t type = u_charType(code);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
           type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION;
}

}  // namespace qb::UnicodeText
