// Trimming of white space and line breaks, as addresses and identifiers are read leniently.
#pragma once

#include <string_view>

namespace qb::TextTrim {

// `text` without leading and trailing Unicode white space (line breaks and U+0085 included).
// Invalid UTF-8 counts as text and is never trimmed.
std::string_view whitespaceAndNewlines(std::string_view text);

}  // namespace qb::TextTrim
