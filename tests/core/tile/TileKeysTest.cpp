// The 27 arrange-layer bindings, their overrides, and the action of a bare key press.
#include "core/tile/TileKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "TileTestSupport.h"

namespace qb {
namespace {

using D = Direction;
using G = TileKeyGroup;

// AppKit reports the arrow keys as characters in this private-use range. They are spelled here as
// their UTF-8 bytes, three for each key.
const std::string upArrow = "\xEF\x9C\x80";     // U+F700
const std::string downArrow = "\xEF\x9C\x81";   // U+F701
const std::string leftArrow = "\xEF\x9C\x82";   // U+F702
const std::string rightArrow = "\xEF\x9C\x83";  // U+F703
// Why the layout chord is on P, not on L.
const std::string focusRightNote = "Ctrl+Alt+Super+P cycles layouts (P for preset: L is focus right, as in vim).";

HotkeyKey named(const char* name) { return HotkeyKey::named(name); }
HotkeyKey character(const char* c) { return HotkeyKey::character(c); }

// The whole built-in table, as the panel and the settings list show it.
std::vector<TileKeyBinding> expectedBindings() {
    // The rows are written out rather than computed, so a change to the built-in table has to be
    // repeated here on purpose. Their order matters: the tests below pick rows 7, 22 and 26 by
    // index. A move row shares its key and characters with a focus row and differs by the flag
    // after the key, which stands for Shift. Its characters stay lower case all the same. Return
    // lists two characters because the keypad's Enter sends a different one.
    return {
        {"focus_left", G::focus, "Focus left", "←", named("left"), false, TileAction::focus(D::left), {leftArrow}, "ctrl+opt+cmd+left", {}},
        {"focus_down", G::focus, "Focus down", "↓", named("down"), false, TileAction::focus(D::down), {downArrow}, "ctrl+opt+cmd+down", {}},
        {"focus_up", G::focus, "Focus up", "↑", named("up"), false, TileAction::focus(D::up), {upArrow}, "ctrl+opt+cmd+up", {}},
        {"focus_right", G::focus, "Focus right", "→", named("right"), false, TileAction::focus(D::right), {rightArrow}, "ctrl+opt+cmd+right", {}},
        {"focus_h", G::focus, "Focus left (H)", "H", character("h"), false, TileAction::focus(D::left), {"h"}, "ctrl+opt+cmd+h", {}},
        {"focus_j", G::focus, "Focus down (J)", "J", character("j"), false, TileAction::focus(D::down), {"j"}, "ctrl+opt+cmd+j", {}},
        {"focus_k", G::focus, "Focus up (K)", "K", character("k"), false, TileAction::focus(D::up), {"k"}, "ctrl+opt+cmd+k", {}},
        {"focus_l", G::focus, "Focus right (L)", "L", character("l"), false, TileAction::focus(D::right), {"l"}, "ctrl+opt+cmd+l", focusRightNote},
        {"move_left", G::move, "Move left", "←", named("left"), true, TileAction::move(D::left), {leftArrow}, "ctrl+opt+shift+cmd+left", {}},
        {"move_down", G::move, "Move down", "↓", named("down"), true, TileAction::move(D::down), {downArrow}, "ctrl+opt+shift+cmd+down", {}},
        {"move_up", G::move, "Move up", "↑", named("up"), true, TileAction::move(D::up), {upArrow}, "ctrl+opt+shift+cmd+up", {}},
        {"move_right", G::move, "Move right", "→", named("right"), true, TileAction::move(D::right), {rightArrow}, "ctrl+opt+shift+cmd+right", {}},
        {"move_h", G::move, "Move left (H)", "H", character("h"), true, TileAction::move(D::left), {"h"}, "ctrl+opt+shift+cmd+h", {}},
        {"move_j", G::move, "Move down (J)", "J", character("j"), true, TileAction::move(D::down), {"j"}, "ctrl+opt+shift+cmd+j", {}},
        {"move_k", G::move, "Move up (K)", "K", character("k"), true, TileAction::move(D::up), {"k"}, "ctrl+opt+shift+cmd+k", {}},
        {"move_l", G::move, "Move right (L)", "L", character("l"), true, TileAction::move(D::right), {"l"}, "ctrl+opt+shift+cmd+l", {}},
        {"layout_1", G::layout, "Layout 1", "1", character("1"), false, TileAction::layout(1), {"1"}, "ctrl+opt+cmd+1", {}},
        {"layout_2", G::layout, "Layout 2", "2", character("2"), false, TileAction::layout(2), {"2"}, "ctrl+opt+cmd+2", {}},
        {"layout_3", G::layout, "Layout 3", "3", character("3"), false, TileAction::layout(3), {"3"}, "ctrl+opt+cmd+3", {}},
        {"layout_4", G::layout, "Layout 4", "4", character("4"), false, TileAction::layout(4), {"4"}, "ctrl+opt+cmd+4", {}},
        {"layout_5", G::layout, "Layout 5", "5", character("5"), false, TileAction::layout(5), {"5"}, "ctrl+opt+cmd+5", {}},
        {"layout_6", G::layout, "Layout 6", "6", character("6"), false, TileAction::layout(6), {"6"}, "ctrl+opt+cmd+6", {}},
        {"fill", G::more, "Fill screen", "F", character("f"), false, TileAction::fill(), {"f"}, "ctrl+opt+cmd+f", {}},
        {"previous_display", G::more, "Previous display", "[", named("leftbracket"), false, TileAction::previousDisplay(), {"["}, "ctrl+opt+cmd+leftbracket", {}},
        {"next_display", G::more, "Next display", "]", named("rightbracket"), false, TileAction::nextDisplay(), {"]"}, "ctrl+opt+cmd+rightbracket", {}},
        {"exit_return", G::more, "Leave arrange layer", "Return", named("return"), false, TileAction::exit(), {"\r", "\x03"}, "ctrl+opt+cmd+return", {}},
        {"exit_escape", G::more, "Leave arrange layer (Esc)", "Esc", named("escape"), false, TileAction::exit(), {"\x1B"}, "ctrl+opt+cmd+escape", {}},
    };
}

TEST(TileKeys, BuiltInTableHasTheTwentySevenBindingsInPanelOrder) {
    const auto expected = expectedBindings();
    const auto& actual = TileKeys::bindings();
    // The size is settled first, since the loop indexes both tables by the same row number.
    ASSERT_EQ(actual.size(), 27u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "row " << i + 1 << ": " << expected[i].id;
    }
}

TEST(TileKeys, GroupNames) {
    EXPECT_EQ(tileKeyGroupName(G::focus), "focus");
    EXPECT_EQ(tileKeyGroupName(G::move), "move");
    EXPECT_EQ(tileKeyGroupName(G::layout), "layout");
    EXPECT_EQ(tileKeyGroupName(G::more), "more");
}

TEST(TileKeys, ResolvedWithoutOverridesGivesTheDefaults) {
    const auto resolved = TileKeys::resolved({});
    const auto bindings = expectedBindings();
    ASSERT_EQ(resolved.size(), bindings.size());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const auto& b = bindings[i];
        // The token is not stored in the binding; it comes from the action. Comparing the whole
        // struct also catches a row whose token and action disagree.
        EXPECT_EQ(resolved[i], (ResolvedTileChord{b.id, b.group, b.title, b.panelLabel, b.defaultChord, b.note,
                                                  b.action.token(), b.action}))
            << b.id;
    }
}

// An override passes through the chord reader first, which folds case, drops spaces, turns alt
// into opt and symbols into words, and puts the modifiers in the order ctrl, opt, shift, cmd. Text
// it refuses leaves the row as if no override were given.
TEST(TileKeys, OverridesAreCanonicalisedAndBadOnesIgnored) {
    // override of focus_l → its chord and whether the note stays
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"ctrl+opt+;", "ctrl+opt+cmd+l", true},          // not a chord: the default stays
        {"", "ctrl+opt+cmd+l", true},                    // empty counts as bad
        {"leader+ctrl+l", "ctrl+opt+cmd+l", true},       // refused by the chord reader
        {"Cmd + Opt + L", "opt+cmd+l", false},           // a real change drops the note
        {"ctrl+opt+cmd+l", "ctrl+opt+cmd+l", true},      // the default spelled out keeps it
        {" CMD+Control+alt+L ", "ctrl+opt+cmd+l", true}, // so does any spelling of it
        {"⌃⌥⇧L", "ctrl+opt+shift+l", false},
        {"leader+l", "leader+l", false},
    };
    for (const auto& [text, chord, keepsNote] : cases) {
        const auto resolved = TileKeys::resolved({{"focus_l", text}});
        const auto& row = resolved[7];
        // This guards the fixed index: if the table were reordered, the checks below would be
        // looking at another binding.
        ASSERT_EQ(row.id, "focus_l");
        EXPECT_EQ(row.chord, chord) << text;
        // The note explains the default chord, so it goes once the chord differs. The comparison
        // uses the canonical form, not the text: " CMD+Control+alt+L " comes out as ctrl+opt+cmd+l
        // and keeps the note, while "Cmd + Opt + L" loses ctrl and the note with it.
        EXPECT_EQ(row.note, keepsNote ? std::optional<std::string>(focusRightNote) : std::nullopt) << text;
        // No other row moves.
        for (std::size_t i = 0; i < resolved.size(); ++i) {
            if (i == 7) continue;
            EXPECT_EQ(resolved[i].chord, TileKeys::bindings()[i].defaultChord);
        }
    }
}

TEST(TileKeys, OverridesUnderUnknownIdsAreIgnoredAndOthersApplyPerId) {
    // Ids must match exactly. "focus-left" has a hyphen where the id has an underscore, and "FILL"
    // differs in case, so neither has an effect, and neither stops the valid entries in the same
    // call.
    const auto resolved =
        TileKeys::resolved({{"focus-left", "ctrl+x"}, {"FILL", "ctrl+y"}, {"fill", "ctrl+opt+m"},
                            {"exit_escape", "ctrl+q"}});
    EXPECT_EQ(resolved[0].chord, "ctrl+opt+cmd+left");
    EXPECT_EQ(resolved[22].id, "fill");
    EXPECT_EQ(resolved[22].chord, "ctrl+opt+m");
    // An override changes the chord alone; the token and the action stay those of the binding.
    EXPECT_EQ(resolved[22].token, "tile:fill");
    EXPECT_EQ(resolved[26].chord, "ctrl+q");
    EXPECT_EQ(resolved[26].action, TileAction::exit());
}

// The lookup tries the key code first and the typed character second, and Shift has to agree with
// the binding either way. This is how one key gives focus without Shift and move with it.
TEST(TileKeys, BareKeyActions) {
    // key code, typed characters, Shift → action
    const std::vector<std::tuple<std::uint32_t, std::string, bool, std::optional<TileAction>>> cases = {
        {4, "h", false, TileAction::focus(D::left)},
        {4, "H", true, TileAction::move(D::left)},
        {123, leftArrow, false, TileAction::focus(D::left)},
        {126, upArrow, true, TileAction::move(D::up)},
        {18, "1", false, TileAction::layout(1)},
        {22, "6", false, TileAction::layout(6)},
        {3, "f", false, TileAction::fill()},
        {3, "F", true, std::nullopt},  // Shift+F is bound to nothing
        {33, "[", false, TileAction::previousDisplay()},
        {30, "]", false, TileAction::nextDisplay()},
        {36, "\r", false, TileAction::exit()},
        {76, "\x03", false, TileAction::exit()},  // keypad Enter: its code is in no binding
        {53, "\x1B", false, TileAction::exit()},
        // The key code wins over a character match earlier in the list.
        {38, "h", false, TileAction::focus(D::down)},
        // Another layout: the typed character finds the binding, upper case folded.
        {200, "j", false, TileAction::focus(D::down)},
        {200, "H", false, TileAction::focus(D::left)},
        {200, "L", true, TileAction::move(D::right)},
        {200, rightArrow, false, TileAction::focus(D::right)},
        {200, "", false, std::nullopt},
        {200, "x", false, std::nullopt},
        {200, "hj", false, std::nullopt},
        {200, "[", true, std::nullopt},
    };
    // Code 38 typed as "h" gives focus down, because the code names the J binding even though the
    // H row comes earlier and matches the character. Code 200 belongs to no binding, so those rows
    // rest on the character alone. An upper-case "H" without Shift still means focus, so letter
    // case does not stand in for the Shift flag. The text has to match as a whole: "hj" finds
    // nothing, though each letter would.
    for (const auto& [code, characters, shift, action] : cases) {
        EXPECT_EQ(TileKeys::action(code, characters, shift), action)
            << "code " << code << " characters \"" << characters << "\" shift " << shift;
    }
}

TEST(TileKeys, TitleOfATokenAndChord) {
    // Two rows carry the token tile:focus-right, so the chord is needed to tell the L row from the
    // arrow row.
    EXPECT_EQ(TileKeys::title("tile:focus-right", "ctrl+opt+cmd+l", {}), "Focus right (L)");
    EXPECT_EQ(TileKeys::title("tile:focus-right", "ctrl+opt+cmd+right", {}), "Focus right");
    EXPECT_EQ(TileKeys::title("tile:exit", "ctrl+opt+cmd+escape", {}), "Leave arrange layer (Esc)");
    // Overrides are applied before the search. Once focus_l has moved to ctrl+opt+x, its old chord
    // no longer leads to a title, and the new one does.
    EXPECT_EQ(TileKeys::title("tile:focus-right", "ctrl+opt+cmd+l", {{"focus_l", "ctrl+opt+x"}}), std::nullopt);
    EXPECT_EQ(TileKeys::title("tile:focus-right", "ctrl+opt+x", {{"focus_l", "ctrl+opt+x"}}), "Focus right (L)");
    // Token and chord must belong to the same row; a known token with a chord that is not its own
    // gives no title.
    EXPECT_EQ(TileKeys::title("tile:fill", "ctrl+opt+h", {}), std::nullopt);
}

}  // namespace
}  // namespace qb
