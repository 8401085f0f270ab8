// What the user reads about chords the desktop holds: another program (the window manager,
// most often) grabbed them first, so they cannot be registered and do nothing here.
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

// One sentence naming every chord, in the given order, in their display form: "Your desktop
// already uses Ctrl+Alt+← and Ctrl+Alt+→, so Quillbay cannot use them: pick other chords in
// Settings › Hotkeys." Empty for no chords.
std::string sentence(const std::vector<HotkeyChord>& chords);

}  // namespace qb::HeldChords
