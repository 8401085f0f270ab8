// Tile action tokens: every action writes its token and reads back; layout numbers are strict.
#include "core/tile/TileAction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TileTestSupport.h"

namespace qb {
namespace {

TEST(TileAction, TokensRoundTrip) {
    using D = Direction;
    const std::vector<std::pair<TileAction, std::string>> cases = {
        {TileAction::focus(D::left), "tile:focus-left"},   {TileAction::focus(D::right), "tile:focus-right"},
        {TileAction::focus(D::up), "tile:focus-up"},       {TileAction::focus(D::down), "tile:focus-down"},
        {TileAction::move(D::left), "tile:move-left"},     {TileAction::move(D::right), "tile:move-right"},
        {TileAction::move(D::up), "tile:move-up"},         {TileAction::move(D::down), "tile:move-down"},
        {TileAction::layout(1), "tile:layout-1"},          {TileAction::layout(3), "tile:layout-3"},
        {TileAction::layout(6), "tile:layout-6"},          {TileAction::fill(), "tile:fill"},
        {TileAction::nextDisplay(), "tile:next-display"},  {TileAction::previousDisplay(), "tile:previous-display"},
        {TileAction::exit(), "tile:exit"},
    };
    // Both directions are checked against the same literal, so a spelling changed in the writer
    // and the reader together still fails here.
    for (const auto& [action, token] : cases) {
        EXPECT_EQ(action.token(), token);
        EXPECT_EQ(TileAction::fromToken(token), action) << token;
    }
}

// The factory and the writer take any number; the range of 1 to 6 is enforced on reading. The
// double hyphen for -3 is the separator followed by the minus sign.
TEST(TileAction, OutOfRangeLayoutsWriteTokensThatDoNotReadBack) {
    EXPECT_EQ(TileAction::layout(12).token(), "tile:layout-12");
    EXPECT_EQ(TileAction::layout(-3).token(), "tile:layout--3");
    EXPECT_EQ(TileAction::fromToken("tile:layout-12"), std::nullopt);
}

TEST(TileAction, UnknownOrLooseTokensReadAsNothing) {
    // A lenient number parser would let many of these through: a sign, a leading zero, spaces
    // around the digit, trailing text. The twenty-digit number does not fit in 64 bits and must be
    // refused rather than wrap into the range. Letter case counts in every part of the token.
    for (const char* token : {"tile:layout-7", "tile:layout-0", "tile:layout-", "tile:layout-06", "tile:layout-+6",
                              "tile:layout--6", "tile:layout- 6", "tile:layout-6 ", "tile:layout-6x",
                              "tile:layout-\xD9\xA6",  // ARABIC-INDIC DIGIT SIX
                              "tile:layout-99999999999999999999", "tile:focus-Left", "tile:focus-", "tile:move-west",
                              "Tile:fill", "tile:fill ", " tile:exit", "tile:", "", "fill"}) {
        EXPECT_EQ(TileAction::fromToken(token), std::nullopt) << token;
    }
}

TEST(TileAction, EqualityComparesOnlyThePayloadOfTheKind) {
    // Fill uses neither a direction nor a number, so the stray down and 4 must not make it differ.
    EXPECT_EQ(TileAction::fill(), (TileAction{TileAction::Kind::fill, Direction::down, 4}));
    // The payloads are equal here, so the kind has to be compared as well.
    EXPECT_NE(TileAction::focus(Direction::left), TileAction::move(Direction::left));
    EXPECT_NE(TileAction::focus(Direction::left), TileAction::focus(Direction::right));
    EXPECT_NE(TileAction::layout(1), TileAction::layout(2));
}

}  // namespace
}  // namespace qb
