// Chords the desktop itself owns; callers refuse to bind them.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "core/hotkey/HotkeyChord.h"

namespace qb::SystemHotkeys {

// Canonical chord text to the reason it is reserved ("Your desktop uses this chord."). Built once.
const std::unordered_map<std::string, std::string>& reserved();

// The reason stored under the chord's canonical text, or nullopt. Never throws.
std::optional<std::string> reservation(const HotkeyChord& chord);

}  // namespace qb::SystemHotkeys
