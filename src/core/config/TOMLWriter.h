// Writes TOML nodes back to text: blank and comment lines verbatim, statements normalised.
#pragma once

#include <cstdint>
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

// The same renderings appended to `out`, so that a whole file is written into one buffer.
// appendTOMLNode renders one node of a list; `inForce` is the header path in force before it
// (empty at the start of a file) and is updated by a header.
void appendTOMLNode(std::string& out, const TOMLNode& node, TOMLPath& inForce);
void appendTOMLKey(std::string& out, std::string_view key);
void appendTOMLValue(std::string& out, const TOMLValue& value);
void appendTOMLString(std::string& out, std::string_view text);
void appendInteger(std::string& out, std::int64_t number);

// The length, line feed included, of the line at the start of `text` when it is one
// assignment that renderTOML writes exactly as it stands: a single key, bare or quoted (a
// quoted one only when it must be), " = ", a string without escapes, true, false, a plain
// integer or [], then the line feed. 0 for any other line. Such a line can be copied instead
// of being read and written again.
std::size_t verbatimAssignmentLength(std::string_view text);

}  // namespace qb
