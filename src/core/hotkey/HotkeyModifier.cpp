// Raw values and display names of the chord modifiers.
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

std::string_view displayName(HotkeyModifier modifier) noexcept {
    // The names printed on a PC keyboard: opt is the Alt key and cmd the Super (logo) key.
    switch (modifier) {
    case HotkeyModifier::ctrl: return "Ctrl";
    case HotkeyModifier::opt: return "Alt";
    case HotkeyModifier::shift: return "Shift";
    case HotkeyModifier::cmd: return "Super";
    case HotkeyModifier::leader: return "Leader";
    }
    return {};
}

std::string_view typedName(HotkeyModifier modifier) noexcept {
    switch (modifier) {
    case HotkeyModifier::ctrl: return "ctrl";
    case HotkeyModifier::opt: return "alt";
    case HotkeyModifier::shift: return "shift";
    case HotkeyModifier::cmd: return "super";
    case HotkeyModifier::leader: return "leader";
    }
    return {};
}

}  // namespace qb
