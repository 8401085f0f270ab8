// Text comparisons the configuration queries share: trimming and caseless equality by Unicode
// case folding. Internal to the query module.
#pragma once

#include <string_view>

namespace qb::QueryText {

// `text` without Unicode white space or line breaks at either end (ill-formed bytes are kept).
std::string_view trimmed(std::string_view text) noexcept;

// Equal after full Unicode case folding ("Straße" equals "STRASSE"); ill-formed UTF-8 reads as U+FFFD.
bool equalIgnoringCase(std::string_view a, std::string_view b);

// Whether the text holds a Unicode white-space character.
bool containsWhitespace(std::string_view text) noexcept;

}  // namespace qb::QueryText
