/*
 * Checks the translation from parsed hotkey keys and modifiers to the numeric key codes and
 * modifier masks of the Mac. Single keys are looked up first, then the tables behind the lookup
 * are compared row by row and counted. A further test sends each table key through HotkeyParser
 * and back into the lookup, so the parser's key names and the table names cannot drift apart. The
 * last test covers the modifier bits. The tables are only read, so the tests do not depend on
 * order.
 */
#include "core/hotkey/MacKeyCodes.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/hotkey/HotkeyParser.h"

namespace qb {
namespace {

using Code = std::optional<std::uint32_t>;

// Character keys and named keys are separate lookups: character h has a code, while a key named h
// has none. Character lookup ignores case, but named lookup does not, so F1 is refused where f1
// gives 122.
TEST(MacKeyCodes, KeysGiveTheirCodes) {
    // A missing code is nullopt and not 0, because 0 is the real code of the letter a. The
    // function key rows mark the edges of the accepted names: f20 is the last one, f0 and f21 fall
    // outside, and f01 and f+5 are refused although a lenient number reader would take them as 1
    // and 5.
    const std::vector<std::pair<HotkeyKey, Code>> cases = {
        {HotkeyKey::character("h"), 4},
        {HotkeyKey::character("H"), 4},
        {HotkeyKey::character("a"), 0},
        {HotkeyKey::character("b"), 11},
        {HotkeyKey::character("m"), 46},
        {HotkeyKey::character("0"), 29},
        {HotkeyKey::character("5"), 23},
        {HotkeyKey::character("6"), 22},
        {HotkeyKey::character("\u00E9"), std::nullopt},   // é
        {HotkeyKey::character("\u00DF"), std::nullopt},   // ß
        {HotkeyKey::character("\u0130"), std::nullopt},   // İ lower-cases to two code points
        {HotkeyKey::character("hh"), std::nullopt},
        {HotkeyKey::character(""), std::nullopt},
        {HotkeyKey::named("f1"), 122},
        {HotkeyKey::named("f12"), 111},
        {HotkeyKey::named("f17"), 64},
        {HotkeyKey::named("f20"), 90},
        {HotkeyKey::named("f21"), std::nullopt},
        {HotkeyKey::named("f0"), std::nullopt},
        {HotkeyKey::named("f01"), std::nullopt},
        {HotkeyKey::named("f+5"), std::nullopt},
        {HotkeyKey::named("f"), std::nullopt},
        {HotkeyKey::named("F1"), std::nullopt},
        {HotkeyKey::named("leftbracket"), 33},
        {HotkeyKey::named("rightbracket"), 30},
        {HotkeyKey::named("forwarddelete"), 117},
        {HotkeyKey::named("caps"), 57},
        {HotkeyKey::named("space"), 49},
        {HotkeyKey::named("esc"), std::nullopt},  // aliases belong to the parser
        {HotkeyKey::named("h"), std::nullopt},
        {HotkeyKey::named("keypad5"), std::nullopt},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(MacKeyCodes::code(key), expected) << key.value;
    }
}

// The whole tables, row by row: a swapped pair of codes keeps every code distinct, so only
// the exact rows catch it.
TEST(MacKeyCodes, TablesHoldTheStandardCodesRowByRow) {
    using Rows = std::vector<std::pair<std::string, std::uint32_t>>;
    // Copies a table into owned strings and pairs, which gtest can compare and print when a row
    // differs. Row order is kept, so moving a row fails the test even if its code is right.
    const auto rows = [](std::span<const MacKeyCodes::Entry> table) {
        Rows out;
        for (const auto& entry : table) out.emplace_back(std::string(entry.key), entry.code);
        return out;
    };
    EXPECT_EQ(rows(MacKeyCodes::letters()),
              (Rows{{"a", 0},  {"s", 1},  {"d", 2},  {"f", 3},  {"h", 4},  {"g", 5},  {"z", 6},
                    {"x", 7},  {"c", 8},  {"v", 9},  {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14},
                    {"r", 15}, {"y", 16}, {"t", 17}, {"o", 31}, {"u", 32}, {"i", 34}, {"p", 35},
                    {"l", 37}, {"j", 38}, {"k", 40}, {"n", 45}, {"m", 46}}));
    // The codes do not follow the digits: 6 has 22 and 5 has 23. Sorting or computing these rows
    // would give wrong keys.
    EXPECT_EQ(rows(MacKeyCodes::digits()), (Rows{{"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22},
                                                 {"5", 23}, {"9", 25}, {"7", 26}, {"8", 28}, {"0", 29}}));
    EXPECT_EQ(rows(MacKeyCodes::namedKeys()),
              (Rows{{"space", 49},       {"return", 36},         {"escape", 53},    {"tab", 48},
                    {"left", 123},       {"right", 124},         {"down", 125},     {"up", 126},
                    {"delete", 51},      {"forwarddelete", 117}, {"home", 115},     {"end", 119},
                    {"pageup", 116},     {"pagedown", 121},      {"caps", 57},      {"minus", 27},
                    {"equal", 24},       {"comma", 43},          {"period", 47},    {"slash", 44},
                    {"semicolon", 41},   {"quote", 39},          {"backslash", 42}, {"grave", 50},
                    {"leftbracket", 33}, {"rightbracket", 30}}));
    // begin and end come from two separate calls, so functionKeys must give a view of the same
    // storage each time for the range to be valid.
    const std::vector<std::uint32_t> function(MacKeyCodes::functionKeys().begin(), MacKeyCodes::functionKeys().end());
    // The position is the key number less one: f1 is at index 0 with 122, and f20 is at index 19
    // with 90.
    EXPECT_EQ(function, (std::vector<std::uint32_t>{122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107,
                                                    113, 106, 64, 79, 80, 90}));
}

// The sizes add up to 26 + 10 + 26 + 20 = 82. If two keys shared a code, even across tables, the
// set would hold fewer than 82 entries.
TEST(MacKeyCodes, TablesHaveDistinctCodesForEveryKey) {
    EXPECT_EQ(MacKeyCodes::letters().size(), 26u);
    EXPECT_EQ(MacKeyCodes::digits().size(), 10u);
    EXPECT_EQ(MacKeyCodes::namedKeys().size(), 26u);
    EXPECT_EQ(MacKeyCodes::functionKeys().size(), 20u);
    std::set<std::uint32_t> codes;
    for (const auto& entry : MacKeyCodes::letters()) codes.insert(entry.code);
    for (const auto& entry : MacKeyCodes::digits()) codes.insert(entry.code);
    for (const auto& entry : MacKeyCodes::namedKeys()) codes.insert(entry.code);
    for (std::uint32_t code : MacKeyCodes::functionKeys()) codes.insert(code);
    EXPECT_EQ(codes.size(), 82u);
}

// A table key that the parser reads under another name or as another kind of key would get no code
// or a wrong one here. The ctrl prefix makes each text a full chord, and just the key part of the
// result is looked up.
TEST(MacKeyCodes, EveryKeyTheParserAcceptsHasACode) {
    for (const auto& entry : MacKeyCodes::namedKeys()) {
        EXPECT_EQ(MacKeyCodes::code(HotkeyParser::parse("ctrl+" + std::string(entry.key)).key), entry.code);
    }
    for (const auto& entry : MacKeyCodes::letters()) {
        EXPECT_EQ(MacKeyCodes::code(HotkeyParser::parse("ctrl+" + std::string(entry.key)).key), entry.code);
    }
    for (const auto& entry : MacKeyCodes::digits()) {
        EXPECT_EQ(MacKeyCodes::code(HotkeyParser::parse("ctrl+" + std::string(entry.key)).key), entry.code);
    }
    // Function keys have no names in their table, so the name is built from the number: n = 5
    // parses ctrl+f5 and expects index 4, which is 96.
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(MacKeyCodes::code(HotkeyParser::parse("ctrl+f" + std::to_string(n)).key),
                  MacKeyCodes::functionKeys()[static_cast<std::size_t>(n - 1)]);
    }
}

TEST(MacKeyCodes, ModifierMasks) {
    using enum HotkeyModifier;
    // The mask is the sum of the separate bits: 0x1000 + 0x800 + 0x200 + 0x100 = 0x1B00.
    EXPECT_EQ(MacKeyCodes::carbonModifiers({ctrl, opt, shift, cmd}), 0x1B00u);
    EXPECT_EQ(MacKeyCodes::carbonModifiers({ctrl}), 0x1000u);
    EXPECT_EQ(MacKeyCodes::carbonModifiers({opt}), 0x800u);
    EXPECT_EQ(MacKeyCodes::carbonModifiers({shift}), 0x200u);
    EXPECT_EQ(MacKeyCodes::carbonModifiers({cmd}), 0x100u);
    // leader has no bit in this mask, so it gives the same 0 as an empty set. A caller cannot tell
    // the two apart from the mask alone.
    EXPECT_EQ(MacKeyCodes::carbonModifiers({leader}), 0u);
    EXPECT_EQ(MacKeyCodes::carbonModifiers({}), 0u);
}

}  // namespace
}  // namespace qb
