// The product's key codes (numbered by physical key position) against XKB key names, which
// name the same physical positions on any layout: "AC01" is the key right of Caps Lock
// whether it types a, q or ф.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qb::x11::X11KeyNames {

// The XKB key name of a key code; nullopt for codes without a key here (Fn, volume keys).
std::optional<std::string_view> xkbName(std::uint32_t keyCode);

// Every code that has a name, for building reverse maps.
std::uint32_t highestKeyCode();

}  // namespace qb::x11::X11KeyNames
