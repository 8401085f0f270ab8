// The five chord modifiers: four physical ones and `leader`, which stands for "after the
// leader key" and is armed by the key tap, not held.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace qb {

// Declaration order is the canonical order in chord text and display; `std::set` iterates in it.
enum class HotkeyModifier : std::uint8_t { ctrl, opt, shift, cmd, leader };

// A set of modifiers: order-free, duplicates collapse, iterates as ctrl, opt, shift, cmd, leader.
using HotkeyModifiers = std::set<HotkeyModifier>;

inline constexpr std::array<HotkeyModifier, 5> allHotkeyModifiers = {
    HotkeyModifier::ctrl, HotkeyModifier::opt, HotkeyModifier::shift, HotkeyModifier::cmd,
    HotkeyModifier::leader};

// "ctrl", "opt", "shift", "cmd" or "leader".
std::string_view rawValue(HotkeyModifier modifier) noexcept;

// The modifier whose raw value is exactly `raw` (no trimming, no case folding, no aliases);
// nullopt for anything else.
std::optional<HotkeyModifier> hotkeyModifierFromRaw(std::string_view raw) noexcept;

// "Ctrl", "Alt", "Shift", "Super", or "Leader": what the modifier is called where chords are shown.
std::string_view displayName(HotkeyModifier modifier) noexcept;

// "ctrl", "alt", "shift", "super" or "leader": the key's own word, as one types it in a field.
std::string_view typedName(HotkeyModifier modifier) noexcept;

}  // namespace qb
