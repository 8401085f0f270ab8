// Small Unicode text helpers shared by the address-reading code: trimming, lower-casing and
// the character classes of ICU regular expressions, for scanners that stand in for them.
#pragma once

#include <string>
#include <string_view>

namespace qb::UnicodeText {

// The text without white space and line breaks (the Unicode White_Space property) at either
// end. Invalid UTF-8 sequences count as ordinary characters.
std::string_view trimmed(std::string_view text);

// Full Unicode lower-casing in the root locale; ASCII text takes a fast path.
std::string lowercased(std::string_view text);

// ASCII-only lower-casing, for texts compared against ASCII keywords.
std::string asciiLowercased(std::string_view text);

// The classes of ICU regular expressions: \s is [\t\n\f\r\p{Z}], \d is \p{Nd}, \w is
// [\p{Alphabetic}\p{Mark}\p{Nd}\p{Pc}\u200c\u200d].
bool isRegexSpace(char32_t c);
bool isRegexDigit(char32_t c);
bool isRegexWord(char32_t c);

// Decodes the code point starting at `offset` and advances `offset` past it; an invalid
// sequence gives U+FFFD and advances by the bytes ICU skips.
char32_t next(std::string_view text, std::size_t& offset);
// Decodes the code point ending at `offset` and moves `offset` to its start.
char32_t previous(std::string_view text, std::size_t& offset);

// True when the text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

}  // namespace qb::UnicodeText
