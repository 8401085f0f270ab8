// Trimming, case mapping, caseless comparison and the regex character classes.
#include "core/base/UnicodeText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/base/Icu.h"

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

// ASCII is answered without ICU; every answer must be ICU's own.
TEST(UnicodeTextTest, AsciiAnswersAreIcusAnswers) {
    const Icu::Functions& icu = Icu::functions();
    for (char32_t c = 0; c < 0x80; ++c) {
        const auto code = static_cast<UChar32>(c);
        const auto shown = static_cast<unsigned>(c);
        const bool space = icu.u_hasBinaryProperty(code, UCHAR_WHITE_SPACE);
        const std::int8_t type = icu.u_charType(code);
        const bool word = icu.u_hasBinaryProperty(code, UCHAR_ALPHABETIC) || type == U_NON_SPACING_MARK ||
                          type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
                          type == U_DECIMAL_DIGIT_NUMBER || type == U_CONNECTOR_PUNCTUATION;
        EXPECT_EQ(UnicodeText::isRegexSpace(c), space) << shown;
        EXPECT_EQ(UnicodeText::isRegexDigit(c), type == U_DECIMAL_DIGIT_NUMBER) << shown;
        EXPECT_EQ(UnicodeText::isRegexWord(c), word) << shown;
        const std::string text{' ', static_cast<char>(c), ' '};
        EXPECT_EQ(UnicodeText::trimmed(text), space ? "" : text.substr(1, 1)) << shown;
        EXPECT_EQ(UnicodeText::containsWhitespace(text.substr(1, 1)), space) << shown;
    }
    // Caseless comparison of two ASCII texts is by letters only; a text outside ASCII may
    // still fold to ASCII.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Mail", "mAIL", true},
        {"a-b_1", "A-B_1", true},
        {"@[`{", "`{@[", false},
        {"mail", "mail ", false},
        {"\xE2\x84\xAA", "k", true},  // KELVIN SIGN folds to k
        {"\xC5\xBF", "S", true},      // LATIN SMALL LETTER LONG S folds to s
        {"Stra\xC3\x9F" "e", "strasse", true},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(UnicodeText::equalIgnoringCase(example.a, example.b), example.equal) << example.a << " " << example.b;
    }
}

TEST(UnicodeTextTest, StepsOverCodePointsBothWays) {
    // a, e acute, euro sign, U+1F600, an invalid byte, a truncated three-byte sequence, z.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE2\x82z";
    const std::u32string forward = {U'a', U'\u00E9', U'\u20AC', U'\U0001F600', U'\uFFFD', U'\uFFFD', U'z'};
    std::u32string seen;
    for (std::size_t offset = 0; offset < text.size();) seen += UnicodeText::next(text, offset);
    EXPECT_EQ(seen, forward);
    seen.clear();
    for (std::size_t offset = text.size(); offset > 0;) seen.insert(seen.begin(), UnicodeText::previous(text, offset));
    EXPECT_EQ(seen, forward);
}

}  // namespace
}  // namespace qb
