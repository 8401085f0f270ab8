// Writes TOML nodes back to text: blank and comment lines verbatim, statements normalised.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/TOMLNode.h"

namespace qb {

// The text of the nodes in order. Raw nodes come out unchanged; headers and keys come out one
// per line with one space around "=" and one space before an end-of-line comment. A key whose
// table lies below the header in force is written in dotted form so that it reads back the same.
std::string renderTOML(const std::vector<TOMLNode>& nodes);

// A key or path component: bare when it is one run of letters, number characters, "_" and
// "-", otherwise a basic string.
std::string renderTOMLKey(std::string_view key);

// A value in the forms the reader accepts; floats never use an exponent. An infinite float is
// written as a literal too large for a double, which reads back as the same infinity; a NaN,
// which no literal can express, is written as 0.
std::string renderTOMLValue(const TOMLValue& value);

// A text as a basic string, or as a multi-line string when it holds a line feed.
std::string renderTOMLString(std::string_view text);

}  // namespace qb
