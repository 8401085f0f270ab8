// UTF-8 decoding after the Unicode "maximal subpart" practice (the one browsers follow),
// so every program repairs the same bytes the same way.
#include "core/base/Utf8.h"

#include <cstdint>
#include <cstring>

namespace qb::Utf8 {

namespace {

// Everything rests on one step function: decode reads a single sequence and reports its length,
// whether valid or not, and isValid and sanitized walk the text by adding that length to their
// index. sanitized asks isValid first, so well-formed text is copied whole and only damaged text
// is rebuilt step by step, with appendScalar writing the replacements. No state is kept between
// calls.
bool inRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

}  // namespace

Decoded decode(std::string_view text, std::size_t offset) {
    // Where char is signed, bytes from 0x80 up would be negative without this cast and pass the
    // ASCII test below.
    const auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t length = 0;
    char32_t scalar = 0;
    // The allowed range of the second byte is what rules out overlong forms,
    // surrogates and values above U+10FFFF; later bytes are always 80..BF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
        scalar = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        scalar = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        scalar = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        // 80..C1 and F5..FF cannot start a sequence, so the step covers that one byte.
        return {0, 1, false};
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (offset + i >= text.size()) return {0, i, false};
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        const bool fits = i == 1 ? inRange(byte, secondLow, secondHigh) : inRange(byte, 0x80, 0xBF);
        // The length counts the bytes that fitted, not the one that failed: E2 82 41 gives 2, so
        // the next step starts at 41 and the letter survives.
        if (!fits) return {0, i, false};
        // E2 82 AC runs 0x02, 0x82, 0x20AC.
        scalar = (scalar << 6) | (byte & 0x3F);
    }
    return {scalar, length, true};
}

bool isValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // ASCII, which most text is, goes eight bytes at a time.
        if (i + 8 <= text.size()) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, sizeof word);
            // The mask picks the top bit of each byte, so the test holds in either byte order.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Decoded step = decode(text, i);
        if (!step.valid) return false;
        i += step.length;
    }
    return true;
}

std::string sanitized(std::string_view text) {
    if (isValid(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const Decoded step = decode(text, i);
        if (step.valid) {
            out.append(text.substr(i, step.length));
        } else {
            appendScalar(out, replacementCharacter);
        }
        // An invalid step is at least one byte long too, so the loop always moves on.
        i += step.length;
    }
    return out;
}

void appendScalar(std::string& out, char32_t scalar) {
    // Done before the length is chosen, so a replaced value takes the three-byte branch and comes
    // out as EF BF BD.
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF) scalar = replacementCharacter;
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

}  // namespace qb::Utf8
