// The small enumerations of the configuration records and value equality of the records.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/config/QuillbayConfig.h"
#include "core/config/TileGapPreset.h"
#include "core/config/TitlebarDoubleClick.h"
#include "core/config/WindowChrome.h"

namespace qb {
namespace {

TEST(WindowChrome, ParseIsLenientAndRawValuesAreExact) {
    // Case and surrounding whitespace don't count, and that includes the no-break space U+00A0 and
    // the line separator U+2028. A space inside the word does, so "mac os" falls back to slim, as
    // empty and absent text do.
    const std::vector<std::pair<std::optional<std::string>, WindowChrome>> cases = {
        {"macos", WindowChrome::standard},   {"MacOS", WindowChrome::standard},
        {" \n Standard\t\r\n", WindowChrome::standard}, {"\u00a0STANDARD\u2028", WindowChrome::standard},
        {"slim", WindowChrome::slim},        {"", WindowChrome::slim},
        {"mac os", WindowChrome::slim},      {std::nullopt, WindowChrome::slim},
    };
    for (const auto& [text, chrome] : cases) {
        const auto parsed = text ? parseWindowChrome(std::string_view(*text)) : parseWindowChrome(std::nullopt);
        EXPECT_EQ(parsed, chrome) << text.value_or("(none)");
    }
    EXPECT_EQ(windowChromeFromRawValue("standard"), WindowChrome::standard);
    EXPECT_EQ(windowChromeFromRawValue("slim"), WindowChrome::slim);
    // The raw lookup takes neither another case nor the "macos" alias, though the lenient parse
    // above accepts both.
    EXPECT_EQ(windowChromeFromRawValue("Standard"), std::nullopt);
    EXPECT_EQ(windowChromeFromRawValue("macos"), std::nullopt);
    EXPECT_EQ(rawValue(WindowChrome::standard), "standard");
}

TEST(TileGapPreset, NearestPrefersTheSmallerOnATie) {
    // The presets stand at 0, 8, 16 and 24 points, so 4, 12 and 20 are the ties and go to the
    // smaller one. 12.5 is 4.5 from small but 3.5 from medium. Gaps beyond either end take the end
    // preset, and NaN, which has no nearest, must give none.
    const std::vector<std::pair<double, TileGapPreset>> cases = {
        {4, TileGapPreset::none},     {4.0001, TileGapPreset::small}, {12, TileGapPreset::small},
        {12.5, TileGapPreset::medium}, {20, TileGapPreset::medium},   {100, TileGapPreset::large},
        {-3, TileGapPreset::none},    {std::nan(""), TileGapPreset::none},
    };
    for (const auto& [gap, preset] : cases) EXPECT_EQ(nearestTileGapPreset(gap), preset) << gap;
    std::string listed;
    for (const auto preset : allTileGapPresets) {
        // One string pins the order, raw values, titles and points together; the cast to int would
        // hide a fraction of a point.
        listed += std::string(rawValue(preset)) + ":" + std::string(title(preset)) + ":" +
                  std::to_string(static_cast<int>(points(preset))) + " ";
        EXPECT_EQ(tileGapPresetFromRawValue(rawValue(preset)), preset);
    }
    EXPECT_EQ(listed, "none:None:0 small:Small:8 medium:Medium:16 large:Large:24 ");
    EXPECT_EQ(tileGapPresetFromRawValue("Small"), std::nullopt);
}

TEST(TitlebarDoubleClick, StoredPreferenceIsReadLeniently) {
    // Text that names no known action, such as "Maximize", gives zoom, just like empty or absent
    // text.
    const std::vector<std::pair<std::optional<std::string>, TitlebarDoubleClick>> cases = {
        {"Minimize", TitlebarDoubleClick::minimize}, {" none \n", TitlebarDoubleClick::none},
        {"Maximize", TitlebarDoubleClick::zoom},     {"", TitlebarDoubleClick::zoom},
        {std::nullopt, TitlebarDoubleClick::zoom},
    };
    for (const auto& [text, action] : cases) {
        const auto read = text ? titlebarDoubleClickAction(std::string_view(*text)) : titlebarDoubleClickAction(std::nullopt);
        EXPECT_EQ(read, action) << text.value_or("(none)");
    }
}

TEST(QuillbayConfig, EqualityIsByValueAndOrderMattersForLists) {
    QuillbayConfig a;
    a.rules = {{"one", "b.1", std::nullopt, std::nullopt, "left", std::nullopt},
               {"two", "b.2", std::nullopt, std::nullopt, "right", 2}};
    a.general.tileHotkeys = {{"fill", "ctrl+opt+f"}, {"focus_up", "ctrl+opt+up"}};
    QuillbayConfig b = a;
    // Refilled in the opposite order, since the hotkeys must compare equal whatever order they
    // were inserted in.
    b.general.tileHotkeys.clear();
    b.general.tileHotkeys.emplace("focus_up", "ctrl+opt+up");
    b.general.tileHotkeys.emplace("fill", "ctrl+opt+f");
    EXPECT_EQ(a, b);
    // The same two rules in another order make a different configuration.
    std::swap(b.rules[0], b.rules[1]);
    EXPECT_NE(a, b);
    // Undoes the swap, so that only the leader key can make the two differ.
    b = a;
    b.general.leaderKey = "Caps";
    EXPECT_NE(a, b);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((WebAppRecord{"mail", {}}.id()), "mail");
    EXPECT_EQ((Layout{"work", {}}.id()), "work");
}

}  // namespace
}  // namespace qb
