/*
 * Pins the text a user sees for a hotkey: chord text goes in and keycap labels come out, with
 * modifiers in one fixed order and an empty list when the text makes no usable chord. Key faces
 * and modifier names are then tested alone, so a failing chord can be traced to the key, the
 * modifier or the reading of the text. The last test holds that no system chord is reserved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hotkey/HotkeyKey.h"
#include "core/hotkey/HotkeyKeycaps.h"
#include "core/hotkey/HotkeyModifier.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/SystemHotkeys.h"

namespace qb {
namespace {

using Labels = std::vector<std::string>;

TEST(HotkeyKeycaps, OneLabelPerModifierThenTheFace) {
    EXPECT_EQ(hotkeyKeycaps("ctrl+opt+left"), (Labels{"Ctrl", "Alt", "←"}));
    // Labels come in the order of allHotkeyModifiers, not in the typed order, so one chord looks
    // the same however it was written.
    EXPECT_EQ(hotkeyKeycaps("cmd+shift+opt+ctrl+x"), (Labels{"Ctrl", "Alt", "Shift", "Super", "X"}));
    EXPECT_EQ(hotkeyKeycaps("leader+space"), (Labels{"Leader", "Space"}));
    EXPECT_EQ(hotkeyKeycaps("hyper+K"), (Labels{"Leader", "K"}));
    EXPECT_EQ(hotkeyKeycaps("⌘ esc"), (Labels{"Super", "Esc"}));
    EXPECT_EQ(hotkeyKeycaps("ctrl+f5"), (Labels{"Ctrl", "F5"}));
    EXPECT_EQ(hotkeyKeycaps(""), Labels{});
    // A key without a modifier gives no labels at all, not a lone H.
    EXPECT_EQ(hotkeyKeycaps("h"), Labels{});
    EXPECT_EQ(hotkeyKeycaps("super+h"), (Labels{"Super", "H"}));
    EXPECT_EQ(hotkeyKeycaps("fn+h"), Labels{});
    // leader does not combine with ctrl: the whole chord is refused instead of one modifier being
    // dropped.
    EXPECT_EQ(hotkeyKeycaps("leader+ctrl+k"), Labels{});
}

TEST(HotkeyKeyFace, FacesOfKeys) {
    // Upper-casing must reach beyond ASCII, as é gives É. A name without a face of its own gets a
    // capital first letter, and an empty name stays empty.
    const std::vector<std::pair<HotkeyKey, std::string>> cases = {
        {HotkeyKey::character("h"), "H"},
        {HotkeyKey::character("7"), "7"},
        {HotkeyKey::character("é"), "É"},
        {HotkeyKey::named("space"), "Space"},
        {HotkeyKey::named("return"), "Return"},
        {HotkeyKey::named("escape"), "Esc"},
        {HotkeyKey::named("right"), "→"},
        {HotkeyKey::named("up"), "↑"},
        {HotkeyKey::named("rightbracket"), "]"},
        {HotkeyKey::named("comma"), ","},
        {HotkeyKey::named("period"), "."},
        {HotkeyKey::named("slash"), "/"},
        {HotkeyKey::named("semicolon"), ";"},
        {HotkeyKey::named("equal"), "="},
        {HotkeyKey::named("tab"), "Tab"},
        {HotkeyKey::named("delete"), "Delete"},
        {HotkeyKey::named("home"), "Home"},
        {HotkeyKey::named("caps"), "Caps"},
        {HotkeyKey::named("f5"), "F5"},
        {HotkeyKey::named("écran"), "Écran"},
        {HotkeyKey::named(""), ""},
    };
    for (const auto& [key, face] : cases) EXPECT_EQ(hotkeyKeyFace(key), face) << key.value;
}

TEST(HotkeyModifier, RawValuesAndDisplayNames) {
    EXPECT_EQ(hotkeyModifierFromRaw("opt"), HotkeyModifier::opt);
    EXPECT_EQ(hotkeyModifierFromRaw("leader"), HotkeyModifier::leader);
    // Raw values match exactly: neither the longer spelling nor a capital is accepted.
    EXPECT_EQ(hotkeyModifierFromRaw("option"), std::nullopt);
    EXPECT_EQ(hotkeyModifierFromRaw("Ctrl"), std::nullopt);
    std::string raws;
    std::string names;
    // Joining the names checks spelling, order and count in one comparison.
    for (HotkeyModifier modifier : allHotkeyModifiers) {
        raws += std::string(rawValue(modifier)) + " ";
        names += std::string(displayName(modifier)) + " ";
    }
    EXPECT_EQ(raws, "ctrl opt shift cmd leader ");
    EXPECT_EQ(names, "Ctrl Alt Shift Super Leader ");
}

// The other desktop's system chords (Spotlight, screenshots, force quit) are free on Linux: what
// a Linux desktop holds is measured while the app runs.
TEST(SystemHotkeys, NoChordIsReservedUpFront) {
    for (const char* text : {"cmd+space", "opt+cmd+space", "ctrl+cmd+space", "ctrl+left", "opt+cmd+escape",
                             "ctrl+cmd+q", "shift+cmd+q", "cmd+shift+3", "cmd+shift+4", "cmd+shift+5"}) {
        EXPECT_EQ(SystemHotkeys::reservation(HotkeyParser::parse(text)), std::nullopt) << text;
    }
    EXPECT_TRUE(SystemHotkeys::reserved().empty());
}

}  // namespace
}  // namespace qb
