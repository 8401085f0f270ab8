// Keycap labels of chord text, one label per cap, for the keycap rows and the slim title bar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb {

// One label per present modifier in the order Ctrl, Alt, Shift, Super, then "Leader" for a leader
// chord, then the key face: "ctrl+opt+left" → {"Ctrl", "Alt", "←"}, "leader+space" →
// {"Leader", "Space"}.
// The empty list when the text does not parse as a chord. Never throws.
std::vector<std::string> hotkeyKeycaps(std::string_view text);

}  // namespace qb
