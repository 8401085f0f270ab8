// ICNS files, byte for byte.
#include "core/siteicon/ICNSWriter.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

// Puts four bytes together with the highest first, the order ICNS lengths use. The caller must
// make sure that at + 3 is inside the vector, since the indexing is unchecked.
std::uint32_t readUInt32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | std::uint32_t{bytes[at + 2]} << 8 |
           bytes[at + 3];
}

TEST(ICNSWriterTest, FileBytes) {
    const std::vector<std::uint8_t> expected{
        'i', 'c', 'n', 's', 0, 0, 0, 29,                  // header, 8 + 11 + 10
        'i', 'c', '0', '7', 0, 0, 0, 11, 0x89, 'P', 'N',  // first entry
        'i', 'c', '0', '8', 0, 0, 0, 10, 1, 2,            // second entry
    };
    // Types that are not four bytes long, here "ic7" and "ic099", are left out together with their
    // data and do not count towards the total of 29.
    EXPECT_EQ(ICNSWriter::file({{"ic07", {0x89, 'P', 'N'}}, {"ic7", {9, 9}}, {"ic08", {1, 2}}, {"ic099", {9}}}),
              expected);
    EXPECT_EQ(ICNSWriter::file({}), (std::vector<std::uint8_t>{'i', 'c', 'n', 's', 0, 0, 0, 8}));
    // The type counts in UTF-8 bytes: "é" takes two, so "ééé" is six and skipped, "éab" four.
    const auto accented = ICNSWriter::file({{"\xC3\xA9\xC3\xA9\xC3\xA9", {1}}, {"\xC3\xA9" "ab", {}}});
    // An entry without data is still written: 8 bytes of file header and 8 of entry header make
    // 16.
    EXPECT_EQ(accented, (std::vector<std::uint8_t>{'i', 'c', 'n', 's', 0, 0, 0, 16, 0xC3, 0xA9, 'a', 'b', 0, 0, 0, 8}));
}

TEST(ICNSWriterTest, WrappingPNGPicksTheTypeBySize) {
    // The type follows the byte count, not the pixel size: 80000 bytes is the last length that
    // gets ic07. The filler is no real PNG, so the content is not checked.
    for (const auto& [length, type] : {std::pair<std::size_t, const char*>{80000, "ic07"}, {80001, "ic08"}, {0, "ic07"}}) {
        std::vector<std::uint8_t> png(length, 0xAB);
        const std::vector<std::uint8_t> file = ICNSWriter::wrappingPNG(png);
        // The 16 extra bytes are the file header and one entry header. ASSERT protects the fixed
        // offsets read below.
        ASSERT_EQ(file.size(), length + 16);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "icns");
        EXPECT_EQ(readUInt32(file, 4), length + 16);
        EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), type);
        EXPECT_EQ(readUInt32(file, 12), length + 8);
        EXPECT_TRUE(std::equal(png.begin(), png.end(), file.begin() + 16));
    }
}

}  // namespace
}  // namespace qb
