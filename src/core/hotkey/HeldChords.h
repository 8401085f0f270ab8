// What the user reads about chords the desktop holds: another program (the window manager,
// most often) grabbed them first, so they cannot be registered and do nothing here; and about
// those another Quillbay on the same display holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/hotkey/HotkeyChord.h"

namespace qb::HeldChords {

// Beside one chord, in its settings row, the setup window and the tray menu.
inline constexpr std::string_view rowSentence = "Your desktop already uses this chord.";

// After a held chord where chords are named in running text ("Ctrl+Alt+L (held)"), and the line
// that explains the mark once.
inline constexpr std::string_view mark = " (held)";
inline constexpr std::string_view markNote =
    "(held): your desktop already uses the chord, so it does nothing here; pick another in Settings › Hotkeys.";

// When the window manager takes the bare Super key pressed after other modifiers (IceWM's
// Win95Keys): the press order that works and how to turn it off. A doctor warning and a notice.
inline constexpr std::string_view superFirstTitle = "Press Super first";
inline constexpr std::string_view superFirstSentence =
    "Your window manager takes the Super key for itself when it goes down after Ctrl or Alt, so "
    "press Super first for chords with Super (Super, then Ctrl and Alt). In IceWM, Win95Keys=0 in "
    "its preferences turns this off.";

// When the window manager takes the bare Super key pressed before other modifiers (Cinnamon's
// menu key): the press order that works and how to turn it off. A doctor warning and a notice.
inline constexpr std::string_view superLastTitle = "Press Super last";
inline constexpr std::string_view superLastSentence =
    "Your window manager takes the Super key for itself when it goes down first, so press Super "
    "last for chords with Super (Ctrl and Alt, then Super). In Cinnamon, clearing “Keyboard shortcut "
    "to open and close the menu” in the Menu applet's settings turns this off.";

// When one of the desktop's settings programs (gsettings, xfconf-query) did not answer in time,
// so the chords its keybinding settings bind are not known: a doctor warning naming it.
std::string unanswered(std::string_view program);

// One sentence naming every chord, in the given order, in their display form: "Your desktop
// already uses Ctrl+Alt+← and Ctrl+Alt+→, so Quillbay cannot use them: pick other chords in
// Settings › Hotkeys." Empty for no chords.
std::string sentence(const std::vector<HotkeyChord>& chords);

// The same for chords another Quillbay on this display holds (the app of another home): its
// grabs came first. Never said to be the desktop's: quitting that app frees them.
inline constexpr std::string_view quillbayRowSentence = "Another Quillbay on this display already uses this chord.";
inline constexpr std::string_view quillbayTitle = "Chords another Quillbay uses";
// The help's line for the mark when another Quillbay holds every marked chord, and when it
// holds some and the desktop the others.
inline constexpr std::string_view quillbayMarkNote =
    "(held): another Quillbay on this display already uses the chord, so it does nothing here; quit that one, or "
    "pick another in Settings › Hotkeys.";
inline constexpr std::string_view eitherMarkNote =
    "(held): your desktop or another Quillbay on this display already uses the chord, so it does nothing here; "
    "pick another in Settings › Hotkeys.";
// "Another Quillbay on this display already uses Ctrl+Alt+← and Ctrl+Alt+→, so this one cannot
// use them: quit that one, or pick other chords in Settings › Hotkeys." Empty for no chords.
std::string quillbaySentence(const std::vector<HotkeyChord>& chords);

}  // namespace qb::HeldChords
