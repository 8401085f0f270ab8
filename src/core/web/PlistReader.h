// Reads XML property lists such as a web-app bundle's Info.plist.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/web/PlistValue.h"

namespace qb::PlistReader {

// The value of an XML property list: an optional XML declaration, comments and a DOCTYPE
// without internal subset, then <plist> holding one value (a bare value at the top is accepted
// too). Elements: dict (key/value pairs), array, string, integer (decimal, 64-bit), real, true,
// false, date and data (kept as text). Entities: the five predefined ones and numeric character
// references; CDATA sections. Anything else, nesting deeper than 64 levels, or trailing
// content gives none.
std::optional<PlistValue> parse(std::string_view xml);

// parse() of the file's bytes; none when the file cannot be read (at most 16 MiB are read).
std::optional<PlistValue> readFile(const std::string& path);

}  // namespace qb::PlistReader
