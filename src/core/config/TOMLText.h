// Character classes shared by the TOML reader and writer.
#pragma once

#include <cstddef>
#include <string_view>

namespace qb::TOMLText {

// True when the scalar is a Unicode letter or number character (general categories L and N).
bool isLetterOrNumber(char32_t scalar);

// True for a Unicode number character (general category N).
bool isNumber(char32_t scalar);

// True for a combining mark (general category M), which joins the character before it.
bool isMark(char32_t scalar);

// True for an ASCII character allowed in a bare key: a letter, a digit, "_" or "-". Inline:
// the readers ask it of every byte of every key.
constexpr bool isBareKeyByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Length in bytes of the bare-key run that starts at `offset`: letters, number characters,
// "_" and "-", with combining marks that follow them.
std::size_t bareKeyLength(std::string_view text, std::size_t offset);

// True when the text is not empty and is one bare-key run.
bool isBareKey(std::string_view text);

// The first offset at or after `offset` whose byte is a quotation mark, a backslash or a
// control character (below 0x20), or the text's size: the end of a run that a basic string
// holds and writes as it is.
std::size_t plainRunEnd(std::string_view text, std::size_t offset);

// Trims spaces, tabs and other space separators at both ends.
// Not UnicodeText::trimmed: line breaks are not TOML white space, so a comment keeps them.
std::string_view trimSpaces(std::string_view text);

}  // namespace qb::TOMLText
