// Unicode classes for bare keys and numbers, through ICU's character properties.
#include "core/config/TOMLText.h"

#include "core/base/Icu.h"
#include "core/base/Utf8.h"

namespace qb::TOMLText {

namespace {

// The general-category mask of a scalar; ASCII is answered without ICU (letters are L,
// digits N, and ASCII has no marks).
std::uint32_t categoryMask(char32_t scalar) {
    if (scalar < 0x80) {
        if ((scalar >= U'a' && scalar <= U'z') || (scalar >= U'A' && scalar <= U'Z')) return U_GC_L_MASK;
        if (scalar >= U'0' && scalar <= U'9') return U_GC_ND_MASK;
        return 0;
    }
    return U_MASK(Icu::functions().u_charType(static_cast<UChar32>(scalar)));
}

}  // namespace

bool isLetterOrNumber(char32_t scalar) { return (categoryMask(scalar) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

bool isNumber(char32_t scalar) { return (categoryMask(scalar) & U_GC_N_MASK) != 0; }

bool isMark(char32_t scalar) { return (categoryMask(scalar) & U_GC_M_MASK) != 0; }

std::size_t bareKeyLength(std::string_view text, std::size_t offset) {
    std::size_t at = offset;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '_' || c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            ++at;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) break;
        const auto decoded = Utf8::decode(text, at);
        if (!decoded.valid) break;
        // A mark only extends a run that has begun: it belongs to the character before it.
        const bool accepted = isLetterOrNumber(decoded.scalar) || (at > offset && isMark(decoded.scalar));
        if (!accepted) break;
        at += decoded.length;
    }
    return at - offset;
}

bool isBareKey(std::string_view text) { return !text.empty() && bareKeyLength(text, 0) == text.size(); }

namespace {

bool isSpaceAt(std::string_view text, std::size_t at, std::size_t& length) {
    const char c = text[at];
    if (c == ' ' || c == '\t') {
        length = 1;
        return true;
    }
    if (static_cast<unsigned char>(c) < 0x80) return false;
    const auto decoded = Utf8::decode(text, at);
    if (!decoded.valid || Icu::functions().u_charType(static_cast<UChar32>(decoded.scalar)) != U_SPACE_SEPARATOR) return false;
    length = decoded.length;
    return true;
}

}  // namespace

std::string_view trimSpaces(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && isSpaceAt(text, 0, length)) text.remove_prefix(length);
    // Walk back to the start of the last scalar before testing it.
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (!isSpaceAt(text, start, length) || start + length != text.size()) break;
        text.remove_suffix(length);
    }
    return text;
}

}  // namespace qb::TOMLText
