// Slot names: canonical names round-trip, and the lenient reader accepts aliases and blanks.
#include "core/tile/TileSlot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TileTestSupport.h"

namespace qb {
namespace {

TEST(TileSlot, CanonicalNamesInDeclarationOrderRoundTrip) {
    const std::vector<std::string> names = {
        "left-half",       "right-half",       "top-half", "bottom-half", "left-third",  "center-third", "right-third",
        "left-two-thirds", "right-two-thirds", "top-left", "top-right",   "bottom-left", "bottom-right", "fill"};
    ASSERT_EQ(allTileSlots.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(tileSlotName(allTileSlots[i]), names[i]);
        EXPECT_EQ(tileSlotFromName(names[i]), allTileSlots[i]);
        EXPECT_EQ(parseTileSlot(names[i]), allTileSlots[i]);
    }
}

TEST(TileSlot, ExactReaderTakesNoAliasesOrBlanks) {
    EXPECT_EQ(tileSlotFromName("max"), std::nullopt);
    EXPECT_EQ(tileSlotFromName("Left-Half"), std::nullopt);
    EXPECT_EQ(tileSlotFromName(" fill"), std::nullopt);
}

TEST(TileSlot, LenientReaderTrimsFoldsCaseAndTakesAliases) {
    const std::vector<std::pair<std::string, std::optional<TileSlot>>> cases = {
        {" Max ", TileSlot::fill},
        {"maximize", TileSlot::fill},
        {"FULL", TileSlot::fill},
        {"fill", TileSlot::fill},
        {"LEFT", TileSlot::leftHalf},
        {"right", TileSlot::rightHalf},
        {"\tTop\n", TileSlot::topHalf},
        {"bottom", TileSlot::bottomHalf},
        {"left-two-thirds", TileSlot::leftTwoThirds},
        {"Bottom-Right", TileSlot::bottomRight},
        {"\xC2\xA0" "center-third\xE2\x80\x83", TileSlot::centerThird},  // no-break space, em space
        {"left-quarter", std::nullopt},
        {"left half", std::nullopt},
        {"lefthalf", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"fill\xFF", std::nullopt},
    };
    for (const auto& [text, slot] : cases) EXPECT_EQ(parseTileSlot(text), slot) << "text: " << text;
}

}  // namespace
}  // namespace qb
