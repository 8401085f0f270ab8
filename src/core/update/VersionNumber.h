// Dotted version numbers as the update check compares them ("v1.10" is newer than "1.9").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qb {

// The numeric parts: trimmed, lower-cased, a leading "v" dropped, cut before the first "-"
// (leading dashes skipped), split at "." with empty pieces dropped; a piece that is not a
// decimal integer (optional sign) or does not fit 64 bits counts as 0.
std::vector<std::int64_t> versionParts(std::string_view version);

// Compares parts position by position (a missing position is 0); true when `first` is greater
// at the first difference, false when all are equal.
bool isVersion(std::string_view first, std::string_view newerThan);

}  // namespace qb
