// The product's key codes and modifier masks: the one translation between chord values and
// the numbers hot keys are registered and key presses reported under. Letters, digits and
// punctuation are numbered by physical key position on the ANSI layout, whatever the active
// layout types; the X11 backend maps these numbers to X keycodes by the same position.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/hotkey/HotkeyKey.h"
#include "core/hotkey/HotkeyModifier.h"

namespace qb::MacKeyCodes {

struct Entry {
    std::string_view key;  // a lower-case letter, a digit or a key name
    std::uint32_t code;
};

// The four tables: 26 letters, 10 digits, 26 named keys, and F1–F20 (index 0 is F1).
std::span<const Entry> letters() noexcept;
std::span<const Entry> digits() noexcept;
std::span<const Entry> namedKeys() noexcept;
std::span<const std::uint32_t> functionKeys() noexcept;

// The code of a key: a character key is lower-cased and looked up among letters, then digits;
// a named key among the named keys, then as "f1" to "f20" (ASCII digits, no sign, no leading
// zero). nullopt for any other key ("é", "f0", "f21", "f01", unlisted names).
std::optional<std::uint32_t> code(const HotkeyKey& key);
// code() of the named key `name`.
std::optional<std::uint32_t> namedCode(std::string_view name) noexcept;

inline constexpr std::uint32_t ctrlMask = 0x1000;
inline constexpr std::uint32_t optMask = 0x800;
inline constexpr std::uint32_t shiftMask = 0x200;
inline constexpr std::uint32_t cmdMask = 0x100;

// The mask bit of one modifier; 0 for `leader`, which has no key held down.
std::uint32_t carbonMask(HotkeyModifier modifier) noexcept;

// The bitwise OR of the masks of the present modifiers; 0 for an empty or leader-only set.
std::uint32_t carbonModifiers(const HotkeyModifiers& modifiers) noexcept;

}  // namespace qb::MacKeyCodes
