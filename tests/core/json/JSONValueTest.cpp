/*
 * Checks the JSON value type: how it is built from C++ values, what its accessors give, when two
 * values are equal, and the single canonical text it writes. Canonical text has no spaces, sorted
 * keys, one number format and one way of quoting, so equal objects built in a different order give
 * the same bytes. Equality is finer than the text in places: the integer 1 and the double 1.0 are
 * different values but are both written as 1. Values are built inside each test, and nothing is
 * shared between tests.
 */
#include "core/json/JSONValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace qb {
namespace {

using Object = JSONValue::Object;
using Array = JSONValue::Array;

// The int64 limits are in the table because the smallest value has no positive counterpart, so
// writing it by negating first would overflow.
TEST(JSONValue, WritesEachCaseCompactly) {
    const std::vector<std::pair<JSONValue, std::string>> cases = {
        {JSONValue(), "null"},
        {JSONValue(true), "true"},
        {JSONValue(false), "false"},
        {JSONValue(0), "0"},
        {JSONValue(-42), "-42"},
        {JSONValue(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {JSONValue(std::numeric_limits<std::int64_t>::max()), "9223372036854775807"},
        {JSONValue("x"), "\"x\""},
        {JSONValue(Array{}), "[]"},
        {JSONValue(Object{}), "{}"},
        {JSONValue(Object{{"b", 1}, {"a", Array{true, nullptr}}, {"c", "x"}}), R"({"a":[true,null],"b":1,"c":"x"})"},
        {JSONValue(Array{Object{{"k", Array{Array{}}}}, 1.5}), R"([{"k":[[]]},1.5])"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(value.canonicalString(), text);
}

TEST(JSONValue, WritesDoublesAsIntegersWhenWholeElseShortest) {
    // A whole double is written as an integer if it lies from -2^63 up to but not including 2^63;
    // that is why the two values of that size differ in form. Others use the shortest digits that
    // read back to the same double: 1234567890123456.8 is stored as ...456.75, and one decimal is
    // enough to find it again. Small values switch to an exponent between 0.0001 and 0.00001. NaN
    // and the infinities have no JSON form and become null.
    const std::vector<std::pair<double, std::string>> cases = {
        {2.0, "2"},
        {-3.0, "-3"},
        {-0.0, "0"},
        {8.0, "8"},
        {2.5, "2.5"},
        {0.5, "0.5"},
        {12.25, "12.25"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-0.00012, "-0.00012"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345.6, "123456789012345.6"},  // decimal exponent 14: plain
        {1234567890123456.8, "1234567890123456.8"},  // exponent 15: still plain
        {1e16, "10000000000000000"},  // whole and in range: an integer
        {9223372036854775808.0, "9.223372036854776e+18"},  // 2^63 is out of range
        {-9223372036854775808.0, "-9223372036854775808"},
        {1e20, "1e+20"},
        {-1.5e300, "-1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(JSONValue(value).canonicalString(), text) << value;
}

TEST(JSONValue, QuotesExactly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"\\\n\t\x01", R"("\"\\\n\t\u0001")"},
        {"\r\x1b", R"("\r\u001b")"},
        {std::string("\0", 1), R"("\u0000")"},
        {"\x1f\x7f", "\"\\u001f\x7f\""},
        {"é/", "\"é/\""},
        {"😀", "\"😀\""},
        {"\b\f", R"("\u0008\u000c")"},
        {"a\xFF" "b", "\"a\xEF\xBF\xBD" "b\""},  // invalid UTF-8 repaired, never copied raw
    };
    for (const auto& [text, quoted] : cases) {
        // The same quoting must hold for the free function, for a string value and for an object
        // key.
        EXPECT_EQ(quoteJSON(text), quoted);
        EXPECT_EQ(JSONValue(text).canonicalString(), quoted);
        EXPECT_EQ(JSONValue(Object{{text, 1}}).canonicalString(), "{" + quoted + ":1}");
    }
}

TEST(JSONValue, SortsKeysByScalarValueAfterNormalisation) {
    const JSONValue ascii(Object{{"a", 1}, {"B", 2}, {"_", 3}, {"aa", 4}, {"", 5}});
    // ASCII keys follow their codes: B is 0x42, _ is 0x5F and a is 0x61. A key that is a prefix of
    // another comes first, so the empty key leads and a precedes aa.
    EXPECT_EQ(ascii.canonicalString(), R"({"":5,"B":2,"_":3,"a":1,"aa":4})");

    // "e" + combining acute (U+0301) normalises to U+00E9, which sorts before U+00EA "ê";
    // raw bytes would put the decomposed key first among them as "e..." < "\xC3...".
    const JSONValue mixed(Object{{"\u00EA", 1}, {"e\u0301", 2}, {"f", 3}, {"\u00E8", 4}});
    // Normalisation decides the order but not the output: the decomposed key is written with its
    // own bytes, in the place of U+00E9 between U+00E8 and U+00EA.
    EXPECT_EQ(mixed.canonicalString(), "{\"f\":3,\"\u00E8\":4,\"e\u0301\":2,\"\u00EA\":1}");

    // Scalars above the BMP sort after U+FFFF (no UTF-16 ordering).
    const JSONValue astral(Object{{"\U0001F600", 1}, {"\uFF5E", 2}});
    // In UTF-16 the emoji would start with the surrogate 0xD83D and sort before 0xFF5E; by scalar
    // value, 0x1F600 comes after it.
    EXPECT_EQ(astral.canonicalString(), "{\"\uFF5E\":2,\"\U0001F600\":1}");
}

TEST(JSONValue, AccessorsGiveNoValueOnOtherCases) {
    // intValue also accepts a double if it is whole and fits int64, so 3.0 gives 3.
    EXPECT_EQ(JSONValue(3.0).intValue(), 3);
    EXPECT_EQ(JSONValue(-9223372036854775808.0).intValue(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(JSONValue(7).intValue(), 7);
    // 2^63 is one above the largest int64, so it must be refused before a cast, which would be
    // undefined. Strings and booleans are not converted to numbers either.
    for (const JSONValue& none : {JSONValue(3.5), JSONValue(1e20), JSONValue(9223372036854775808.0),
                                  JSONValue(std::nan("")), JSONValue(INFINITY), JSONValue("3"), JSONValue(true)}) {
        EXPECT_FALSE(none.intValue().has_value()) << none.canonicalString();
    }
    EXPECT_EQ(JSONValue(true).boolValue(), true);
    EXPECT_FALSE(JSONValue(1).boolValue().has_value());
    // Conversion also works from integer to double, but a boolean is never taken from a number.
    EXPECT_EQ(JSONValue(2).doubleValue(), 2.0);
    EXPECT_FALSE(JSONValue("2").doubleValue().has_value());
    // Strings come back as a pointer, null for another kind. The value here is a temporary that
    // dies at the end of the statement, so the pointer is used at once and fetched again on the
    // next line.
    ASSERT_NE(JSONValue("s").stringValue(), nullptr);
    EXPECT_EQ(*JSONValue("s").stringValue(), "s");
    EXPECT_EQ(JSONValue(1).stringValue(), nullptr);
    EXPECT_EQ(JSONValue(Object{}).arrayValue(), nullptr);
    EXPECT_EQ(JSONValue(Array{}).objectValue(), nullptr);

    const JSONValue object(Object{{"k", "v"}});
    ASSERT_NE(object.find("k"), nullptr);
    EXPECT_EQ(*object.find("k"), JSONValue("v"));
    EXPECT_EQ(object.find("x"), nullptr);
    // Looking up a key in a value that is not an object gives null, the same as a missing key.
    EXPECT_EQ(JSONValue(Array{}).find("k"), nullptr);
}

TEST(JSONValue, EqualityComparesCaseAndPayload) {
    // The kind is part of equality, so equal numbers held as integer and double differ.
    EXPECT_NE(JSONValue(1), JSONValue(1.0));
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    // NaN keeps its floating-point rule and is unequal even to itself, so a value holding one
    // cannot be found by comparison.
    EXPECT_NE(JSONValue(std::nan("")), JSONValue(std::nan("")));
    EXPECT_NE(JSONValue(), JSONValue(false));
    EXPECT_NE(JSONValue(Array{1, 2}), JSONValue(Array{2, 1}));

    Object first;
    first["x"] = 1;
    first["a"] = Array{true};
    Object second;
    second["a"] = Array{true};
    second["x"] = 1;
    // The order of insertion leaves no trace in an object, neither in equality nor in its text.
    EXPECT_EQ(JSONValue(first), JSONValue(second));
    EXPECT_EQ(JSONValue(first).canonicalString(), JSONValue(second).canonicalString());
}

TEST(JSONValue, ConstructorsPickTheExpectedCase) {
    EXPECT_EQ(JSONValue(1).kind(), JSONValue::Kind::integer);
    EXPECT_EQ(JSONValue(1u).kind(), JSONValue::Kind::integer);
    // 2^63 does not fit int64, so this unsigned value is held as a double instead of wrapping to a
    // negative integer.
    EXPECT_EQ(JSONValue(std::uint64_t{1} << 63).kind(), JSONValue::Kind::number);
    // A string literal can convert to bool through its pointer, so this would catch it being
    // stored as true.
    EXPECT_EQ(JSONValue("text").kind(), JSONValue::Kind::string);
    EXPECT_EQ(JSONValue(1.5f).kind(), JSONValue::Kind::number);
    EXPECT_TRUE(JSONValue(nullptr).isNull());
}

TEST(JSONValue, CanonicalDataIsTheTextAsBytes) {
    const JSONValue value(Object{{"é", 1}});
    const std::string text = value.canonicalString();
    // The é takes two bytes in UTF-8, so the comparison is by byte and not by character, and no
    // terminating zero is added.
    EXPECT_EQ(value.canonicalData(), std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace
}  // namespace qb
