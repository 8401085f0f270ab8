// The Unicode text steps every reader of outside text shares: trimming, case mapping, caseless
// comparison, and the character classes of ICU regular expressions for scanners that stand in
// for them. Ill-formed UTF-8 is never white space and never trimmed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qb::UnicodeText {

// The text without white space and line breaks (the Unicode White_Space property, U+0085 and
// U+2028 included) at either end. Texts of 2 GiB or more come back unchanged.
std::string_view trimmed(std::string_view text) noexcept;

// Whether every byte of the text is ASCII.
bool isAscii(std::string_view text) noexcept;

// Whether the text holds a White_Space character.
bool containsWhitespace(std::string_view text) noexcept;

// Full Unicode lower- and upper-casing in the root locale; ASCII text takes a fast path.
// Ill-formed UTF-8 becomes U+FFFD.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// ASCII-only lower-casing, for texts compared against ASCII keywords; other bytes unchanged.
std::string asciiLowercased(std::string_view text);

// Equal after full Unicode case folding ("Straße" equals "STRASSE"); ill-formed UTF-8 reads
// as U+FFFD.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The classes of ICU regular expressions: \s is \p{White_Space}, \d is \p{Nd}, \w is
// [\p{Alphabetic}\p{Mark}\p{Nd}\p{Pc}\u200c\u200d].
bool isRegexSpace(char32_t c);
bool isRegexDigit(char32_t c);
bool isRegexWord(char32_t c);
// The line terminators of ICU regular expressions ("$", "."): U+000A to U+000D, U+0085,
// U+2028 and U+2029.
bool isRegexLineTerminator(char32_t c);

// Decodes the code point starting at `offset` and advances `offset` past it; an invalid
// sequence gives U+FFFD and advances by the bytes ICU skips.
char32_t next(std::string_view text, std::size_t& offset);
// Decodes the code point ending at `offset` and moves `offset` to its start.
char32_t previous(std::string_view text, std::size_t& offset);

}  // namespace qb::UnicodeText
