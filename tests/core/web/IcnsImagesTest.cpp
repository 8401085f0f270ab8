// Picking the PNG for the desktop icon out of an icon file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/web/IcnsImages.h"

namespace qb {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG head: signature and IHDR with the given size, plus a marker byte to tell them apart.
Bytes png(std::uint32_t width, std::uint32_t height, std::uint8_t marker) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    put32(out, 13);
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    put32(out, width);
    put32(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0, marker});
    return out;
}

Bytes icns(const std::vector<std::pair<std::string, Bytes>>& entries, std::optional<std::uint32_t> length = {}) {
    Bytes body;
    for (const auto& [type, data] : entries) {
        body.insert(body.end(), type.begin(), type.end());
        put32(body, static_cast<std::uint32_t>(data.size() + 8));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes out = {'i', 'c', 'n', 's'};
    put32(out, length.value_or(static_cast<std::uint32_t>(body.size() + 8)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(IcnsImagesTest, PicksTheLargestPNGFirstOnTies) {
    const Bytes file = icns({{"TOC ", Bytes(8, 0)},
                             {"ic07", png(128, 128, 1)},
                             {"it32", Bytes(40, 7)},
                             {"ic09", png(512, 512, 2)},
                             {"ic14", png(512, 512, 3)},
                             {"ic04", png(16, 16, 4)}});
    EXPECT_EQ(IcnsImages::largestPNG(file), png(512, 512, 2));
}

TEST(IcnsImagesTest, NoPNGOrNoIconFileGivesNone) {
    EXPECT_EQ(IcnsImages::largestPNG(icns({{"it32", Bytes(40, 7)}})), std::nullopt);
    EXPECT_EQ(IcnsImages::largestPNG(icns({})), std::nullopt);
    EXPECT_EQ(IcnsImages::largestPNG(png(16, 16, 0)), std::nullopt);
    EXPECT_EQ(IcnsImages::largestPNG(Bytes{}), std::nullopt);
}

TEST(IcnsImagesTest, MalformedEntriesEndTheWalk) {
    Bytes file = icns({{"ic07", png(32, 32, 1)}, {"ic08", png(256, 256, 2)}});
    // The second entry claims more bytes than the file has.
    Bytes truncated(file.begin(), file.end() - 3);
    EXPECT_EQ(IcnsImages::largestPNG(truncated), png(32, 32, 1));
    // The declared file length stops before the second entry.
    EXPECT_EQ(IcnsImages::largestPNG(icns({{"ic07", png(32, 32, 1)}, {"ic08", png(256, 256, 2)}}, 8 + 8 + 30)),
              png(32, 32, 1));
    // An entry length below its own header.
    Bytes zero = icns({{"ic07", png(32, 32, 1)}});
    zero[15] = 4;
    EXPECT_EQ(IcnsImages::largestPNG(zero), std::nullopt);
}

}  // namespace
}  // namespace qb
