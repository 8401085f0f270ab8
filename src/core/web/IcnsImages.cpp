// ICNS walk: "icns", a big-endian total length, then entries of type, length (header included)
// and data. Modern icon files hold PNG data in most entries; older types hold raw bitmaps,
// which are skipped.
#include "core/web/IcnsImages.h"

#include <algorithm>
#include <array>

namespace qb::IcnsImages {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

constexpr std::array<std::uint8_t, 8> pngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Pixel count from the IHDR chunk, which must come first in a PNG; none when absent.
std::optional<std::uint64_t> pngPixels(std::span<const std::uint8_t> data) {
    if (data.size() < 24 || !std::equal(pngSignature.begin(), pngSignature.end(), data.begin())) {
        return std::nullopt;
    }
    const std::uint8_t* ihdr = data.data() + 8;
    if (bigEndian32(ihdr) != 13 || !std::equal(ihdr + 4, ihdr + 8, "IHDR")) return std::nullopt;
    return std::uint64_t{bigEndian32(ihdr + 8)} * bigEndian32(ihdr + 12);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> largestPNG(std::span<const std::uint8_t> icns) {
    if (icns.size() < 8 || !std::equal(icns.begin(), icns.begin() + 4, "icns")) return std::nullopt;
    const size_t end = std::min<size_t>(icns.size(), bigEndian32(icns.data() + 4));

    std::optional<std::span<const std::uint8_t>> best;
    std::uint64_t bestPixels = 0;
    for (size_t offset = 8; offset + 8 <= end;) {
        const size_t length = bigEndian32(icns.data() + offset + 4);
        if (length < 8 || length > end - offset) break;
        const auto data = icns.subspan(offset + 8, length - 8);
        if (const auto pixels = pngPixels(data); pixels && (!best || *pixels > bestPixels)) {
            best = data;
            bestPixels = *pixels;
        }
        offset += length;
    }
    if (!best) return std::nullopt;
    return std::vector<std::uint8_t>(best->begin(), best->end());
}

}  // namespace qb::IcnsImages
