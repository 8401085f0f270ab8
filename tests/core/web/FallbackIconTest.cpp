// The compiled-in fallback icon matches the packaged resource files and is a real icon file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/web/FallbackIcon.h"
#include "core/web/IcnsImages.h"

namespace qb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads from the folder named by QB_SOURCE_DIR, or from the current folder when that is unset. A
// file that cannot be opened gives empty bytes rather than an error.
Bytes resource(const std::string& name) {
    const char* top = std::getenv("QB_SOURCE_DIR");
    std::ifstream in(std::string(top ? top : ".") + "/resources/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(FallbackIconTest, MatchesThePackagedFilesByteForByte) {
    const Bytes png(FallbackIcon::png().begin(), FallbackIcon::png().end());
    // Without this, an empty built-in icon would equal the empty result of a resource that could
    // not be read.
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png, resource("FallbackIcon.png"));
    EXPECT_EQ(FallbackIcon::icns(), resource("FallbackIcon.icns"));
}

TEST(FallbackIconTest, IsAnIcnsFileWithOne128PixelPNG) {
    const Bytes icns = FallbackIcon::icns();
    const Bytes png(FallbackIcon::png().begin(), FallbackIcon::png().end());
    // 16 is the 8-byte file header plus the 8-byte header of the single entry, each a four-letter
    // type and a 32-bit length.
    ASSERT_EQ(icns.size(), png.size() + 16);
    EXPECT_EQ(Bytes(icns.begin(), icns.begin() + 4), (Bytes{'i', 'c', 'n', 's'}));
    // The entry's type starts at byte 8, right after the file header.
    EXPECT_EQ(Bytes(icns.begin() + 8, icns.begin() + 12), (Bytes{'i', 'c', '0', '7'}));
    EXPECT_EQ(IcnsImages::largestPNG(icns), png);
    // IHDR: 128 x 128, 8-bit RGBA.
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 26), (Bytes{0, 0, 0, 128, 0, 0, 0, 128, 8, 6}));
}

}  // namespace
}  // namespace qb
