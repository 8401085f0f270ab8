// Chords read from a desktop's own keybinding settings, as its settings programs print them.
#include <gtest/gtest.h>

#include "core/hotkey/DesktopKeybindings.h"

namespace qb {
namespace {

using DesktopKeybindings::Sources;

// The bracketed words come in any order but the chord's order is fixed: "<Shift><Control><Alt>Tab"
// gives "ctrl+opt+shift+tab". Control and Primary both read as ctrl, Alt and Mod1 as opt, Super
// and Mod4 as cmd, and "<ctrl><alt>space" shows that case does not matter there. "Delete" has to
// become forwarddelete, because delete is the name of another key.
TEST(DesktopKeybindings, AcceleratorsReadAsChords) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"<Control><Alt>Left", "ctrl+opt+left"},
        {"<Control><Shift><Alt>Down", "ctrl+opt+shift+down"},
        {"<Shift><Control><Alt>Tab", "ctrl+opt+shift+tab"},
        {"<Primary><Alt>t", "ctrl+opt+t"},
        {"<Control><Alt>l", "ctrl+opt+l"},
        {"<Control><Alt>L", "ctrl+opt+l"},
        {"<Control><Alt>Escape", "ctrl+opt+escape"},
        {"<Control><Alt>Delete", "ctrl+opt+forwarddelete"},
        {"<Super>Page_Up", "cmd+pageup"},
        {"<Alt><Super>equal", "opt+cmd+equal"},
        {"<Mod4><Mod1>bracketleft", "opt+cmd+leftbracket"},
        {"<Alt>F1", "opt+f1"},
        {"<ctrl><alt>space", "ctrl+opt+space"},
        // No modifier, one without a word here, no key Quillbay binds, no accelerator at all.
        {"XF86ScreenSaver", ""},
        {"Print", ""},
        {"<Control>Print", ""},
        {"<Hyper>a", ""},
        {"<Control><Alt>KP_Left", ""},
        {"disabled", ""},
        {"", ""},
        {"<Control", ""},
        {"<Control><Alt>", ""},
    };
    for (const auto& [accelerator, chord] : cases) {
        // No chord is written as an empty text in the table, so one comparison covers both
        // outcomes. Malformed input such as "<Control" must give no chord rather than throw.
        const auto read = DesktopKeybindings::chordOfAccelerator(accelerator);
        EXPECT_EQ(read ? read->canonical() : "", chord) << accelerator;
    }
}

TEST(DesktopKeybindings, GSettingsListingsGiveEveryQuotedValue) {
    // The rows cover a single quoted value, an empty typed list, a list of two, a double-quoted
    // value and a line without a value.
    const std::string listing =
        "org.mate.Marco.global-keybindings switch-to-workspace-left '<Control><Alt>Left'\n"
        "org.mate.Marco.global-keybindings run-command-1 'disabled'\n"
        "org.cinnamon.desktop.keybindings custom-list @as []\n"
        "org.cinnamon.desktop.keybindings.wm switch-to-workspace-up ['<Control><Alt>Up', '<Alt>F1']\n"
        "org.cinnamon.desktop.keybindings.media-keys terminal [\"<Primary><Alt>t\"]\n"
        "broken line\n";
    // Values come out in listing order, and the list of two adds two entries. "disabled" is still
    // among them: this step only takes out quoted text, and chordOfAccelerator is what turns such
    // a word away.
    EXPECT_EQ(DesktopKeybindings::gsettingsAccelerators(listing),
              (std::vector<std::string>{"<Control><Alt>Left", "disabled", "<Control><Alt>Up", "<Alt>F1",
                                        "<Primary><Alt>t"}));
    EXPECT_EQ(DesktopKeybindings::gsettingsAccelerators(""), std::vector<std::string>{});
}

// The choice is made for each group separately. The commands group has a custom set in force, so
// its default row for "<Primary><Alt>t" is left out, while xfwm4 has no custom rows and its two
// default rows count. The "override" and "/providers" rows are settings, not accelerators, and add
// nothing.
TEST(DesktopKeybindings, XfconfTakesTheCustomSetInForceElseTheDefaultOne) {
    const std::string listing =
        "/commands/custom/<Primary><Alt>l            xflock4\n"
        "/commands/custom/override                   true\n"
        "/commands/default/<Primary><Alt>t           exo-open --launch TerminalEmulator\n"
        "/providers                                  <<UNSUPPORTED>>\n"
        "/xfwm4/default/<Primary><Alt>Left           left_workspace_key\n"
        "/xfwm4/default/<Primary><Alt>Right          right_workspace_key\n";
    EXPECT_EQ(DesktopKeybindings::xfconfAccelerators(listing),
              (std::vector<std::string>{"<Primary><Alt>l", "<Primary><Alt>Left", "<Primary><Alt>Right"}));
    // Four accelerators give two chords: Primary and Control spell the same chord, which is kept
    // once at its first place, and "Print" gives none.
    EXPECT_EQ(DesktopKeybindings::chordsOf({"<Primary><Alt>l", "<Control><Alt>l", "Print", "<Super>e"}),
              (std::vector<HotkeyChord>{*DesktopKeybindings::chordOfAccelerator("<Control><Alt>l"),
                                        *DesktopKeybindings::chordOfAccelerator("<Super>e")}));
}

// Either the desktop name or the window manager can decide. The desktop name goes first, so
// "X-Cinnamon" under Openbox still gives the Cinnamon schemas.
TEST(DesktopKeybindings, SourcesFollowTheRunningDesktop) {
    const Sources mate{{"org.mate.Marco.global-keybindings", "org.mate.Marco.window-keybindings",
                        "org.mate.SettingsDaemon.plugins.media-keys"},
                       false};
    const Sources cinnamon{{"org.cinnamon.desktop.keybindings", "org.cinnamon.desktop.keybindings.wm",
                            "org.cinnamon.desktop.keybindings.media-keys"},
                           false};
    const Sources gnome{{"org.gnome.desktop.wm.keybindings", "org.gnome.settings-daemon.plugins.media-keys"}, false};
    // Xfce names no schemas and sets the flag instead.
    const Sources xfce{{}, true};
    // Each row holds the desktop name, the window manager name and the expected sources. A name in
    // parentheses outranks the one before it: "Metacity (Marco)" is MATE, though plain "Metacity"
    // is GNOME. Unknown pairs give empty sources.
    const std::vector<std::tuple<const char*, const char*, Sources>> cases = {
        {"", "Marco", mate},
        {"", "Metacity (Marco)", mate},
        {"MATE", "", mate},
        {"X-Cinnamon", "Openbox", cinnamon},
        {"", "Mutter (Muffin)", cinnamon},
        {"GNOME-Flashback:GNOME", "Metacity", gnome},
        {"", "Metacity", gnome},
        {"ubuntu:GNOME", "", gnome},
        {"XFCE", "", xfce},
        {"", "Xfwm4", xfce},
        {"", "Openbox", {}},
        {"LXQt", "IceWM", {}},
        {"", "KWin", {}},
        {"", "", {}},
    };
    for (const auto& [desktop, wm, sources] : cases) {
        EXPECT_EQ(DesktopKeybindings::sourcesFor(desktop, wm), sources) << desktop << " / " << wm;
    }
}

}  // namespace
}  // namespace qb
