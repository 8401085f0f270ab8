// Reads the PNG images out of an Apple icon file, for the desktop entry's icon.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qb::IcnsImages {

// The data of the PNG element with the most pixels (IHDR width × height; on a tie the first in
// the file), or none when the bytes do not start with "icns" or hold no PNG element. Entries
// are walked within the file's declared length and the bytes present; a malformed entry ends
// the walk.
std::optional<std::vector<std::uint8_t>> largestPNG(std::span<const std::uint8_t> icns);

}  // namespace qb::IcnsImages
