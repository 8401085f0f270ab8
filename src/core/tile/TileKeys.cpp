// The built-in binding table and its two lookups. Global chords are canonical text throughout,
// so a user's override compares with a default by plain text.
#include "core/tile/TileKeys.h"

#include <algorithm>
#include <utility>

#include "core/base/UnicodeText.h"
#include "core/hotkey/HotkeyChord.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"

namespace qb::TileKeys {

namespace {

using Mod = HotkeyModifier;

// Both parts are taken by value, so one shared modifier set can be passed for many rows: each call
// copies it and moves the copy into the chord.
HotkeyChord makeChord(HotkeyModifiers modifiers, HotkeyKey key) { return {std::move(modifiers), std::move(key)}; }

// One line of the literal table in buildBindings. Its views point at string literals, which
// outlive the rows; buildBindings copies them into owning strings. `key`, `shifted` and
// `characters` describe the bare key matched by action(), while `defaultChord` is the separate
// global chord. Neither is derived from the other, so a changed key has to be changed in both.
struct Row {
    std::string_view id;
    TileKeyGroup group;
    std::string_view title;
    std::string_view panelLabel;
    HotkeyKey key;
    bool shifted;
    TileAction action;
    // Letters must be in lower case here: action() lowers the typed text, not these entries, so a
    // row holding "H" would miss a typed "h".
    std::vector<std::string> characters;
    HotkeyChord defaultChord;
};

// Builds the rows with their chords as structures, then turns each into a TileKeyBinding that owns
// its strings and holds the chord as canonical text. bindings() calls it once.
std::vector<TileKeyBinding> buildBindings() {
    using G = TileKeyGroup;
    using D = Direction;
    const auto named = [](const char* name) { return HotkeyKey::named(name); };
    const auto character = [](const char* c) { return HotkeyKey::character(c); };
    // Ctrl+Alt+Super (with Shift for the moves): no stock desktop binds any chord of it, while
    // Ctrl+Alt alone locks the screen, opens a terminal or starts xkill on several of them.
    const HotkeyModifiers plain = {Mod::ctrl, Mod::opt, Mod::cmd};
    const HotkeyModifiers shifted = {Mod::ctrl, Mod::opt, Mod::shift, Mod::cmd};
    // The characters key events carry for the arrow keys (private use code points); Return,
    // Enter and Escape carry their control characters.
    const std::string upArrow = "\xEF\x9C\x80";     // U+F700
    const std::string downArrow = "\xEF\x9C\x81";   // U+F701
    const std::string leftArrow = "\xEF\x9C\x82";   // U+F702
    const std::string rightArrow = "\xEF\x9C\x83";  // U+F703

    // Row order is kept in the result and decides which binding action() and title() find first.
    // The id is what a user's override is looked up by, so renaming one makes existing overrides
    // for it fall back to the default. Arrow and letter rows such as focus_left and focus_h share
    // one action and differ in key, title and chord.
    const std::vector<Row> rows = {
        {"focus_left", G::focus, "Focus left", "←", named("left"), false, TileAction::focus(D::left), {leftArrow},
         makeChord(plain, named("left"))},
        {"focus_down", G::focus, "Focus down", "↓", named("down"), false, TileAction::focus(D::down), {downArrow},
         makeChord(plain, named("down"))},
        {"focus_up", G::focus, "Focus up", "↑", named("up"), false, TileAction::focus(D::up), {upArrow},
         makeChord(plain, named("up"))},
        {"focus_right", G::focus, "Focus right", "→", named("right"), false, TileAction::focus(D::right),
         {rightArrow}, makeChord(plain, named("right"))},
        {"focus_h", G::focus, "Focus left (H)", "H", character("h"), false, TileAction::focus(D::left), {"h"},
         makeChord(plain, character("h"))},
        {"focus_j", G::focus, "Focus down (J)", "J", character("j"), false, TileAction::focus(D::down), {"j"},
         makeChord(plain, character("j"))},
        {"focus_k", G::focus, "Focus up (K)", "K", character("k"), false, TileAction::focus(D::up), {"k"},
         makeChord(plain, character("k"))},
        // L is focus right, as in vim: the layout-cycling chord takes P instead, hence the note below.
        {"focus_l", G::focus, "Focus right (L)", "L", character("l"), false, TileAction::focus(D::right), {"l"},
         makeChord(plain, character("l"))},
        {"move_left", G::move, "Move left", "←", named("left"), true, TileAction::move(D::left), {leftArrow},
         makeChord(shifted, named("left"))},
        {"move_down", G::move, "Move down", "↓", named("down"), true, TileAction::move(D::down), {downArrow},
         makeChord(shifted, named("down"))},
        {"move_up", G::move, "Move up", "↑", named("up"), true, TileAction::move(D::up), {upArrow},
         makeChord(shifted, named("up"))},
        {"move_right", G::move, "Move right", "→", named("right"), true, TileAction::move(D::right), {rightArrow},
         makeChord(shifted, named("right"))},
        {"move_h", G::move, "Move left (H)", "H", character("h"), true, TileAction::move(D::left), {"h"},
         makeChord(shifted, character("h"))},
        {"move_j", G::move, "Move down (J)", "J", character("j"), true, TileAction::move(D::down), {"j"},
         makeChord(shifted, character("j"))},
        {"move_k", G::move, "Move up (K)", "K", character("k"), true, TileAction::move(D::up), {"k"},
         makeChord(shifted, character("k"))},
        {"move_l", G::move, "Move right (L)", "L", character("l"), true, TileAction::move(D::right), {"l"},
         makeChord(shifted, character("l"))},
        {"layout_1", G::layout, "Layout 1", "1", character("1"), false, TileAction::layout(1), {"1"},
         makeChord(plain, character("1"))},
        {"layout_2", G::layout, "Layout 2", "2", character("2"), false, TileAction::layout(2), {"2"},
         makeChord(plain, character("2"))},
        {"layout_3", G::layout, "Layout 3", "3", character("3"), false, TileAction::layout(3), {"3"},
         makeChord(plain, character("3"))},
        {"layout_4", G::layout, "Layout 4", "4", character("4"), false, TileAction::layout(4), {"4"},
         makeChord(plain, character("4"))},
        {"layout_5", G::layout, "Layout 5", "5", character("5"), false, TileAction::layout(5), {"5"},
         makeChord(plain, character("5"))},
        {"layout_6", G::layout, "Layout 6", "6", character("6"), false, TileAction::layout(6), {"6"},
         makeChord(plain, character("6"))},
        {"fill", G::more, "Fill screen", "F", character("f"), false, TileAction::fill(), {"f"},
         makeChord(plain, character("f"))},
        {"previous_display", G::more, "Previous display", "[", named("leftbracket"), false,
         TileAction::previousDisplay(), {"["}, makeChord(plain, named("leftbracket"))},
        {"next_display", G::more, "Next display", "]", named("rightbracket"), false, TileAction::nextDisplay(),
         {"]"}, makeChord(plain, named("rightbracket"))},
        {"exit_return", G::more, "Leave arrange layer", "Return", named("return"), false, TileAction::exit(),
         {"\r", "\x03"}, makeChord(plain, named("return"))},
        {"exit_escape", G::more, "Leave arrange layer (Esc)", "Esc", named("escape"), false, TileAction::exit(),
         {"\x1B"}, makeChord(plain, named("escape"))},
    };

    // Under focus right on L, the note says why layouts are not on L.
    const std::string focusRightNote = layoutCyclingNote(makeChord(plain, character("p")).display(), true);

    std::vector<TileKeyBinding> out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        std::optional<std::string> note;
        // The note is tied to the id, not to the row's position; every other row gets none.
        if (row.id == "focus_l") note = focusRightNote;
        // The values are positional, so they must follow the member order of TileKeyBinding. The
        // chord becomes canonical text here because resolved() compares it with the canonical text
        // of an override.
        out.push_back({std::string(row.id), row.group, std::string(row.title), std::string(row.panelLabel), row.key,
                       row.shifted, row.action, row.characters, row.defaultChord.canonical(), std::move(note)});
    }
    return out;
}

}  // namespace

// The full stop is added last so that it follows the bracketed reason when there is one. With
// `shown` as "X" and `onP` false the result is "X cycles layouts."
std::string layoutCyclingNote(std::string_view shown, bool onP) {
    std::string text = std::string(shown) + " cycles layouts";
    if (onP) text += " (" + std::string(layoutKeyReason) + ")";
    return text + ".";
}

const std::vector<TileKeyBinding>& bindings() {
    // A local static is initialised on the first call, even when several threads arrive together,
    // and the returned reference stays valid until static objects are destroyed at exit.
    static const std::vector<TileKeyBinding> table = buildBindings();
    return table;
}

// Walks the built-in table rather than the overrides, which keeps the panel order and leaves
// unknown ids untouched. Two bindings overridden with the same chord both stay in the result.
std::vector<ResolvedTileChord> resolved(const Overrides& overrides) {
    std::vector<ResolvedTileChord> out;
    out.reserve(bindings().size());
    for (const TileKeyBinding& binding : bindings()) {
        // Starting from the default means that a missing override and one that fails to parse need
        // no handling of their own.
        std::string chordText = binding.defaultChord;
        if (const auto found = overrides.find(binding.id); found != overrides.end()) {
            // An override that does not read as a chord keeps the default.
            if (auto chord = HotkeyParser::tryParse(found->second)) chordText = chord->canonical();
        }
        std::optional<std::string> note;
        // Both sides are canonical, so an override that merely spells the default differently
        // keeps the note. This test has to come before `chordText` is moved into the result below.
        if (chordText == binding.defaultChord) note = binding.note;
        // The binding's fields are copied because the table is shared; only the local chord and
        // note are moved.
        out.push_back({binding.id, binding.group, binding.title, binding.panelLabel, std::move(chordText),
                       std::move(note), binding.action.token(), binding.action});
    }
    return out;
}

// Searches the table twice, by key code and then by typed text. It reads bindings() and not
// resolved(), so a user's overrides change the global chords but not the bare keys of the layer.
std::optional<TileAction> action(std::uint32_t keyCode, std::string_view characters, bool shift) {
    const auto& all = bindings();
    // The key code names the physical key and wins over a character match anywhere in the list.
    for (const TileKeyBinding& binding : all) {
        // Shift picks between rows with the same key: the left arrow alone is focus_left, with
        // Shift it is move_left. Only the move rows are shifted, so Shift with a digit or F
        // matches nothing.
        if (binding.shifted != shift) continue;
        // A key without a known code is passed over here and can still be found by its characters
        // below.
        const auto code = MacKeyCodes::code(binding.key);
        if (code && *code == keyCode) return binding.action;
    }
    if (characters.empty()) return std::nullopt;
    // Typed characters catch keys whose code differs on the active layout, and the keypad's Enter.
    const std::string lower = UnicodeText::lowercased(characters);
    // This has to be a second loop. For a key with J's code that types "h", a single loop testing
    // both would stop at focus_h, which stands before focus_j; the first loop has already returned
    // focus_j.
    for (const TileKeyBinding& binding : all) {
        if (binding.shifted != shift) continue;
        // Whole strings are compared, so "hj" matches no row. With Shift held, a typed "H" is
        // lowered to "h" and finds move_h.
        const auto matches = [&](const std::string& c) { return c == characters || c == lower; };
        if (std::any_of(binding.characters.begin(), binding.characters.end(), matches)) return binding.action;
    }
    return std::nullopt;
}

// `chord` must be canonical text, since it is compared as it stands. The list is resolved anew on
// each call, so the overrides passed in take effect at once, and a default chord that was
// overridden no longer finds its binding.
std::optional<std::string> title(std::string_view token, std::string_view chord, const Overrides& overrides) {
    for (const ResolvedTileChord& entry : resolved(overrides)) {
        // The token alone is not enough: focus_left and focus_h carry the same action, and their
        // chords tell them apart.
        if (entry.token == token && entry.chord == chord) return entry.title;
    }
    return std::nullopt;
}

}  // namespace qb::TileKeys
