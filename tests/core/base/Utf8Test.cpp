/*
 * Checks the UTF-8 helpers with tables of byte strings: repair of malformed input, decoding of one
 * scalar at a time, and encoding. Repair and validation run on the same rows, so they have to
 * agree on what is malformed. Decoding and encoding share a table too, and each row must survive
 * the round trip from bytes to scalar and back. The expected strings are built from fffd, the
 * encoded form of U+FFFD.
 */
#include "core/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, ReplacesEachMaximalSubpartWithOneReplacementCharacter) {
    // A sequence cut short costs one replacement for the bytes that could still have begun a
    // character. In the row that ends in A, E1 80, E2, F0 91 92 and F1 BF are four such pieces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},  // é € 😀
        {"a\x80" "b", "a" + fffd + "b"},                // lone continuation byte
        {"\x80\x80", fffd + fffd},                      // each stray continuation on its own
        {"\xC0\xAF", fffd + fffd},                      // C0 never starts a sequence
        {"\xE0\x80\xAF", fffd + fffd + fffd},           // overlong: E0 needs A0..BF next
        {"\xED\xA0\x80", fffd + fffd + fffd},           // encoded surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"\xF5\x80", fffd + fffd},
        {"\xE2\x82" "x", fffd + "x"},                   // truncated 3-byte: one replacement
        {"\xF0\x9F\x98", fffd},                         // truncated at the end
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", fffd + "\xF0\x9F\x98\x80"},
        {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", fffd + fffd + fffd + fffd + "A"},  // Unicode's own example
        {"\xFF", fffd},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Utf8::sanitized(input), expected) << testing::PrintToString(input);
        // A row counts as valid exactly when repair leaves it unchanged.
        EXPECT_EQ(Utf8::isValid(input), input == expected) << testing::PrintToString(input);
        EXPECT_TRUE(Utf8::isValid(Utf8::sanitized(input)));
    }
}

TEST(Utf8, DecodesScalarsAndBoundaries) {
    // The rows sit at the edges of the encoded lengths, for example 7F and C2 80, and on both
    // sides of the surrogate gap.
    const std::vector<std::pair<std::string, char32_t>> cases = {
        {"\x7F", 0x7F},
        {"\xC2\x80", 0x80},
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xED\x9F\xBF", 0xD7FF},
        {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const auto& [bytes, scalar] : cases) {
        const Utf8::Decoded step = Utf8::decode(bytes, 0);
        EXPECT_TRUE(step.valid);
        EXPECT_EQ(step.scalar, scalar);
        EXPECT_EQ(step.length, bytes.size());
        std::string encoded;
        Utf8::appendScalar(encoded, scalar);
        EXPECT_EQ(encoded, bytes);
    }
}

TEST(Utf8, AppendScalarWritesReplacementForNonScalars) {
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string out;
        Utf8::appendScalar(out, bad);
        EXPECT_EQ(out, fffd);
    }
}

}  // namespace
}  // namespace qb
