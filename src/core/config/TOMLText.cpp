// Unicode classes for bare keys and numbers, through ICU's character properties.
#include "core/config/TOMLText.h"

#include <cstdint>
#include <cstring>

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

namespace {

constexpr std::uint64_t everyByte(unsigned char c) { return 0x0101010101010101ULL * c; }
constexpr std::uint64_t highBits = everyByte(0x80);

// True when some byte of the word is zero (exact for the word as a whole).
constexpr bool hasZeroByte(std::uint64_t word) { return ((word - everyByte(1)) & ~word & highBits) != 0; }

bool isRunStop(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

}  // namespace

std::size_t plainRunEnd(std::string_view text, std::size_t offset) {
    std::size_t at = offset;
    // Eight bytes at a time while none of them can stop the run.
    while (at + 8 <= text.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        const bool control = ((word - everyByte(0x20)) & ~word & highBits) != 0;
        if (control || hasZeroByte(word ^ everyByte('"')) || hasZeroByte(word ^ everyByte('\\'))) break;
        at += 8;
    }
    while (at < text.size() && !isRunStop(text[at])) ++at;
    return at;
}

std::size_t bareKeyLength(std::string_view text, std::size_t offset) {
    std::size_t at = offset;
    while (at < text.size()) {
        const char c = text[at];
        if (isBareKeyByte(c)) {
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
