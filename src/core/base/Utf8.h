// UTF-8 decoding, validation and repair shared by every reader of outside text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::Utf8 {

inline constexpr char32_t replacementCharacter = 0xFFFD;

// One step of decoding. A valid step gives the scalar and its encoded length (1 to 4).
// An invalid step gives `valid` false and the length of the maximal subpart of an
// ill-formed sequence (at least 1), which a repairing reader replaces with one U+FFFD.
struct Decoded {
    char32_t scalar = 0;
    std::size_t length = 0;
    bool valid = false;
};

// Decodes the sequence starting at `text[offset]`. `offset` must be below text.size().
Decoded decode(std::string_view text, std::size_t offset);

// True when the whole text is well-formed UTF-8 (no surrogates, no overlong forms,
// nothing above U+10FFFF).
bool isValid(std::string_view text);

// The text with every maximal subpart of an ill-formed sequence replaced by U+FFFD;
// valid text comes back unchanged.
std::string sanitized(std::string_view text);

// Appends the UTF-8 encoding of a scalar. Surrogates and values above U+10FFFF are
// appended as U+FFFD.
void appendScalar(std::string& out, char32_t scalar);

}  // namespace qb::Utf8
