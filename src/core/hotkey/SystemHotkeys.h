// Chords that every desktop owns; callers refuse to bind them. No chord is held by every Linux
// desktop, so the table is empty: what the running desktop holds is measured by the app.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "core/hotkey/HotkeyChord.h"

namespace qb::SystemHotkeys {

// Canonical chord text to the reason it is reserved. Empty on Linux.
const std::unordered_map<std::string, std::string>& reserved();

// The reason stored under the chord's canonical text, or nullopt. Never throws.
std::optional<std::string> reservation(const HotkeyChord& chord);

}  // namespace qb::SystemHotkeys
