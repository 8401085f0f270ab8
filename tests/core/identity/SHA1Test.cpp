// SHA-1 against the published FIPS 180 vectors, one-shot and fed in pieces.
#include "core/identity/SHA1.h"

#include <gtest/gtest.h>

#include <string>

namespace qb {
namespace {

TEST(SHA1Test, PublishedVectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
         "nopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // The message shows the input's size, since one input is a million bytes long.
    for (const Case& c : cases) EXPECT_EQ(SHA1::hex(SHA1::hash(c.input)), c.digest) << c.input.size();
}

// Feeding a text in two pieces must give the same digest as hashing it at once, so bytes left over
// from a partial block have to survive between updates. With length 65 and split 63, the second
// piece completes the first 64-byte block with one byte and leaves one for the next.
TEST(SHA1Test, PiecesAcrossBlockBoundariesGiveTheOneShotDigest) {
    std::string text;
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
    // Lengths around the 55/56/64-byte padding boundaries.
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 300u}) {
        const std::string_view whole(text.data(), length);
        // Split 0 makes the first update empty, and a split equal to the length makes the second
        // one empty; neither may change the digest.
        for (std::size_t split : {0u, 1u, 7u, 63u, 64u}) {
            if (split > length) continue;
            // A new context for each split keeps state from a finished digest out of the next one.
            SHA1::Context context;
            context.update(whole.substr(0, split));
            context.update(whole.substr(split));
            EXPECT_EQ(context.finish(), SHA1::hash(whole)) << length << "/" << split;
        }
    }
}

}  // namespace
}  // namespace qb
