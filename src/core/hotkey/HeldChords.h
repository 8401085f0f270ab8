// What the user reads about chords the desktop holds: another program (the window manager,
// most often) grabbed them first, so they cannot be registered and do nothing here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/hotkey/HotkeyChord.h"

namespace qb::HeldChords {

// Beside one chord, in its settings row.
inline constexpr std::string_view rowSentence = "Your desktop already uses this chord.";

// One sentence naming every chord, in the given order, in their display form: "Your desktop
// already uses Ctrl+Alt+← and Ctrl+Alt+→, so Quillbay cannot use them: pick other chords in
// Settings › Hotkeys." Empty for no chords.
std::string sentence(const std::vector<HotkeyChord>& chords);

}  // namespace qb::HeldChords
