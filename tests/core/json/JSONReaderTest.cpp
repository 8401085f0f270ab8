/*
 * Checks a strict JSON reader from both sides: text it must accept, with the exact value and kind
 * it yields, and text it must refuse, with the exact error sentence. Refusals go through one
 * helper that turns the thrown error into its message, so a table row is just input and expected
 * text. Further tests hold the nesting limit and show that reading and then writing gives the
 * canonical form. The reader keeps no state between calls that these tests rely on.
 */
#include "core/json/JSONReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/QuillbayError.h"

namespace qb {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;

// Returns the error message of a refused text. If the text is accepted, it returns the parsed
// value behind a prefix, so the caller's comparison fails and shows what was read. An exception of
// another type is not caught and fails the test itself.
std::string readError(std::string_view text) {
    try {
        const JSONValue value = JSONReader::parse(text);
        return "accepted: " + value.canonicalString();
    } catch (const QuillbayError& error) {
        // These are non-fatal checks, so the message is still returned and compared when the code
        // or exit status is wrong.
        EXPECT_EQ(error.code, "failed");
        EXPECT_EQ(error.exitCode, 8);
        return error.message;
    }
}

TEST(JSONReader, AcceptsValidTextAndReadsIt) {
    // A number without a fraction or exponent that fits int64 becomes an integer, and other
    // numbers become doubles, so 0 and -0 are integers while 1.0 and -0.0 are not. The string with
    // the two accented letters takes an explicit length of 2 + 2 + 1 = 5 bytes, because its last
    // byte is a zero that would otherwise end it.
    const std::vector<std::pair<std::string, JSONValue>> cases = {
        {"null", JSONValue()},
        {" \t\r\ntrue\n", JSONValue(true)},
        {"false", JSONValue(false)},
        {"0", JSONValue(0)},
        {"-0", JSONValue(0)},
        {"-12", JSONValue(-12)},
        {"9223372036854775807", JSONValue(std::numeric_limits<std::int64_t>::max())},
        {"-9223372036854775808", JSONValue(std::numeric_limits<std::int64_t>::min())},
        {"9223372036854775808", JSONValue(9223372036854775808.0)},  // beyond int64: a double
        {"1.0", JSONValue(1.0)},
        {"2.5e3", JSONValue(2500.0)},
        {"1E+2", JSONValue(100.0)},
        {"-0.0", JSONValue(-0.0)},
        {"5e-324", JSONValue(5e-324)},
        {"1e-400", JSONValue(0.0)},   // underflow reads as zero
        {"0.000e99999", JSONValue(0.0)},
        {R"("")", JSONValue("")},
        {R"("a\"\\\/\b\f\n\r\t")", JSONValue("a\"\\/\b\f\n\r\t")},
        {R"("\u00e9\u00C9\u0000")", JSONValue(std::string("\u00E9\u00C9\0", 5))},
        {R"("\ud83d\ude00")", JSONValue("\U0001F600")},
        {"\"é😀\"", JSONValue("é😀")},
        {"[]", JSONValue(Array{})},
        {"{}", JSONValue(Object{})},
        {R"([1, "a", [null], {"k": {}}])", JSONValue(Array{1, "a", Array{nullptr}, Object{{"k", Object{}}}})},
        {R"({"b":1,"a":[true,false]})", JSONValue(Object{{"a", Array{true, false}}, {"b", 1}})},
    };
    for (const auto& [text, expected] : cases) {
        // The try block sits inside the loop so that one refused text is reported and the
        // remaining rows still run.
        try {
            const JSONValue value = JSONReader::parse(text);
            EXPECT_EQ(value, expected) << text;
            EXPECT_EQ(value.kind(), expected.kind()) << text;
        } catch (const QuillbayError& error) {
            ADD_FAILURE() << text << ": " << error.message;
        }
    }
    // -0.0 compares equal to 0.0, so the table cannot show a lost sign; only signbit can.
    EXPECT_TRUE(std::signbit(*JSONReader::parse("-0.0").doubleValue()));
}

TEST(JSONReader, RejectsWithWholeSentenceNamingTheByte) {
    // Byte positions count from 1. An unexpected byte is named by its own position, and a missing
    // one by the position just past the end, so the text 1. reports byte 3. Errors about a whole
    // item point to its start: the first byte of a number with a leading zero or out of range, the
    // backslash of a bad escape, or the opening quote of a repeated key, which is byte 8 in the
    // last row.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "Invalid JSON at byte 1: unexpected end of text."},
        {"   ", "Invalid JSON at byte 4: unexpected end of text."},
        {"[1,]", "Invalid JSON at byte 4: a trailing comma is not allowed."},
        {R"({"a":1,})", "Invalid JSON at byte 8: a trailing comma is not allowed."},
        {"[1 2]", "Invalid JSON at byte 4: expected ',' or ']'."},
        {R"({"a" 1})", "Invalid JSON at byte 6: expected ':'."},
        {R"({"a":1 "b":2})", "Invalid JSON at byte 8: expected ',' or '}'."},
        {"{a:1}", "Invalid JSON at byte 2: expected a string key."},
        {"{'a':1}", "Invalid JSON at byte 2: expected a string key."},
        {"[1] // c", "Invalid JSON at byte 5: unexpected text after the value."},
        {"/* c */ 1", "Invalid JSON at byte 1: expected a value."},
        {"1 2", "Invalid JSON at byte 3: unexpected text after the value."},
        {"\xEF\xBB\xBF{}", "Invalid JSON at byte 1: expected a value."},  // byte-order mark
        {"True", "Invalid JSON at byte 1: expected a value."},
        {"nul", "Invalid JSON at byte 1: expected a value."},
        {"NaN", "Invalid JSON at byte 1: expected a value."},
        {"01", "Invalid JSON at byte 1: leading zeros are not allowed."},
        {"-01", "Invalid JSON at byte 1: leading zeros are not allowed."},
        {"+1", "Invalid JSON at byte 1: expected a value."},
        {"-", "Invalid JSON at byte 2: expected a digit."},
        {".5", "Invalid JSON at byte 1: expected a value."},
        {"1.", "Invalid JSON at byte 3: expected a digit after the decimal point."},
        {"1.e3", "Invalid JSON at byte 3: expected a digit after the decimal point."},
        {"1e", "Invalid JSON at byte 3: expected a digit in the exponent."},
        {"1e+", "Invalid JSON at byte 4: expected a digit in the exponent."},
        {"1e400", "Invalid JSON at byte 1: number is out of range."},
        {"-1e309", "Invalid JSON at byte 1: number is out of range."},
        {R"("abc)", "Invalid JSON at byte 5: unexpected end of text in a string."},
        {"\"a\tb\"", "Invalid JSON at byte 3: a control character must be escaped in a string."},
        {R"("\x")", "Invalid JSON at byte 2: invalid escape sequence."},
        {R"("\u12")", "Invalid JSON at byte 2: invalid \\u escape."},
        {R"("\u12G4")", "Invalid JSON at byte 2: invalid \\u escape."},
        {R"("\ud800")", "Invalid JSON at byte 2: unpaired surrogate in a \\u escape."},
        {R"("\ud800\u0041")", "Invalid JSON at byte 2: unpaired surrogate in a \\u escape."},
        {R"("\udc00\ud800")", "Invalid JSON at byte 2: unpaired surrogate in a \\u escape."},
        {"\"a\xFF\"", "Invalid JSON at byte 3: invalid UTF-8 in a string."},
        {"\"\xED\xA0\x80\"", "Invalid JSON at byte 2: invalid UTF-8 in a string."},
        {"\xC3\xA9", "Invalid JSON at byte 1: expected a value."},
        {R"({"a":1,"a":2})", "Invalid JSON at byte 8: duplicate key in object."},
    };
    // PrintToString quotes the input and escapes control characters, which keeps empty and blank
    // texts visible in a failure.
    for (const auto& [text, message] : cases) EXPECT_EQ(readError(text), message) << testing::PrintToString(text);
}

TEST(JSONReader, LimitsNestingDepth) {
    // Builds properly closed nesting, so depth is the one thing that can be wrong with it.
    const auto nested = [](std::size_t depth, char open, char close) {
        return std::string(depth, open) + std::string(depth, close);
    };
    // The limit itself is allowed: 512 levels pass and the 513th opening bracket is refused at its
    // own byte.
    EXPECT_NO_THROW(JSONReader::parse(nested(JSONReader::maxDepth, '[', ']')));
    EXPECT_EQ(readError(nested(JSONReader::maxDepth + 1, '[', ']')),
              "Invalid JSON at byte 513: nesting is deeper than 512 levels.");

    std::string objects;
    // The loop includes maxDepth and so opens 513 objects. Each opening is five bytes long, so the
    // refused brace is at 512 * 5 + 1 = 2561. The text is never closed, which shows that the depth
    // error comes before the one for an early end.
    for (std::size_t i = 0; i <= JSONReader::maxDepth; ++i) objects += R"({"a":)";
    EXPECT_EQ(readError(objects), "Invalid JSON at byte 2561: nesting is deeper than 512 levels.");

    // Far beyond the limit: refused, not a stack overflow.
    EXPECT_EQ(readError(std::string(1'000'000, '[')), "Invalid JSON at byte 513: nesting is deeper than 512 levels.");
}

TEST(JSONReader, ReadingThenWritingGivesCanonicalText) {
    // Writing drops spaces, sorts keys, shortens 2.50 to 2.5, turns -0.0 into 0 and 1e2 into 100,
    // and keeps an escape just where the character needs one: the slash comes out plain, while the
    // control character stays escaped with small hex digits.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"( { "z" : [ 1 , 2.50 , -0.0 , 1e2 ] , "a" : "\u002f\u001B" } )", R"({"a":"/\u001b","z":[1,2.5,0,100]})"},
        {R"({"emoji":"\uD83D\uDE00"})", "{\"emoji\":\"\U0001F600\"}"},
    };
    for (const auto& [text, canonical] : cases) EXPECT_EQ(JSONReader::parse(text).canonicalString(), canonical);
}

}  // namespace
}  // namespace qb
