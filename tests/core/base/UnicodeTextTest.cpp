// Trimming, case mapping, caseless comparison and the regex character classes.
#include "core/base/UnicodeText.h"

#include <gtest/gtest.h>

#include <utility>

namespace qb {
namespace {

TEST(UnicodeTextTest, TrimsUnicodeWhiteSpaceAndLineBreaks) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {" \t\r\n\v\f a b \n", "a b"},
        {"\xC2\xA0\xE3\x80\x80x\xC2\x85\xE2\x80\xA8", "x"},  // NBSP, ideographic space, NEL, LS
        {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},                    // ZERO WIDTH SPACE is not white space
        {"\xFF x \xFF", "\xFF x \xFF"},                        // invalid bytes are ordinary characters
        {"   ", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(UnicodeText::trimmed(text), expected) << text;
}

TEST(UnicodeTextTest, LowerCasing) {
    EXPECT_EQ(UnicodeText::lowercased("HTTPS://ÉCOLE.FR/ÄB"), "https://école.fr/äb");
    EXPECT_EQ(UnicodeText::asciiLowercased("ÉCOLE"), "\xC3\x89" "cole");
}

TEST(UnicodeTextTest, UpperCasingAndCaselessComparison) {
    EXPECT_EQ(UnicodeText::uppercased("straße é"), "STRASSE \xC3\x89");
    EXPECT_EQ(UnicodeText::lowercased("A\xFF"), "a\xEF\xBF\xBD");  // ill-formed UTF-8 becomes U+FFFD
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("Straße", "STRASSE"));
    EXPECT_TRUE(UnicodeText::equalIgnoringCase("\xFF", "\xFE"));  // both read as U+FFFD
    EXPECT_FALSE(UnicodeText::equalIgnoringCase("Mail", "Mails"));
    EXPECT_TRUE(UnicodeText::containsWhitespace("a\xE2\x80\xA8" "b"));
    EXPECT_FALSE(UnicodeText::containsWhitespace("a\xE2\x80\x8B" "b"));
}

TEST(UnicodeTextTest, RegexClasses) {
    EXPECT_TRUE(UnicodeText::isRegexSpace(U'\u00A0'));
    EXPECT_TRUE(UnicodeText::isRegexSpace(U'\u2029'));
    EXPECT_TRUE(UnicodeText::isRegexSpace(U'\v'));  // ICU's \s takes vertical tab and NEL too
    EXPECT_TRUE(UnicodeText::isRegexSpace(U'\u0085'));
    EXPECT_FALSE(UnicodeText::isRegexSpace(U'\u200B'));
    EXPECT_TRUE(UnicodeText::isRegexDigit(U'\u0663'));
    EXPECT_FALSE(UnicodeText::isRegexDigit(U'\u00B2'));
    EXPECT_TRUE(UnicodeText::isRegexWord(U'_'));
    EXPECT_TRUE(UnicodeText::isRegexWord(U'\u00E9'));
    EXPECT_FALSE(UnicodeText::isRegexWord(U'-'));
    EXPECT_FALSE(UnicodeText::isRegexWord(U'>'));
}

}  // namespace
}  // namespace qb
