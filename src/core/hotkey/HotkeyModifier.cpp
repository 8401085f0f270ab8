// Raw values and display symbols of the chord modifiers.
#include "core/hotkey/HotkeyModifier.h"

namespace qb {

std::string_view rawValue(HotkeyModifier modifier) noexcept {
    switch (modifier) {
    case HotkeyModifier::ctrl: return "ctrl";
    case HotkeyModifier::opt: return "opt";
    case HotkeyModifier::shift: return "shift";
    case HotkeyModifier::cmd: return "cmd";
    case HotkeyModifier::leader: return "leader";
    }
    return {};
}

std::optional<HotkeyModifier> hotkeyModifierFromRaw(std::string_view raw) noexcept {
    for (HotkeyModifier modifier : allHotkeyModifiers) {
        if (rawValue(modifier) == raw) return modifier;
    }
    return std::nullopt;
}

std::string_view displaySymbol(HotkeyModifier modifier) noexcept {
    switch (modifier) {
    case HotkeyModifier::ctrl: return "\u2303";
    case HotkeyModifier::opt: return "\u2325";
    case HotkeyModifier::shift: return "\u21E7";
    case HotkeyModifier::cmd: return "\u2318";
    case HotkeyModifier::leader: return "Leader";
    }
    return {};
}

}  // namespace qb
