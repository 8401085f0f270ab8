// The usage text answered by "help" and printed by the command-line tool.
#pragma once

#include <string_view>

namespace qb::HelpText {

// A tagline, an empty line, then the usage lines, flags, tile names and chord notes.
// No newline after the last line.
extern const std::string_view text;

}  // namespace qb::HelpText
