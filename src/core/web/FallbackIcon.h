// The packaged fallback web-app icon (a globe on a dark rounded square, 128 x 128), compiled
// into the core. Its source image and generator live in resources/.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qb::FallbackIcon {

// The PNG image.
std::span<const std::uint8_t> png();

// The icon file: ICNSWriter::wrappingPNG(png()), one "ic07" entry.
std::vector<std::uint8_t> icns();

}  // namespace qb::FallbackIcon
