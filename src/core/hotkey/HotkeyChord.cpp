// Canonical and display texts of a chord.
#include "core/hotkey/HotkeyChord.h"

namespace qb {

bool HotkeyChord::isLeader() const noexcept { return modifiers.contains(HotkeyModifier::leader); }

std::string HotkeyChord::canonical() const {
    if (isLeader()) return "leader+" + key.canonical();
    std::string text;
    text.reserve(modifiers.size() * 6 + key.canonical().size());
    // The set iterates in declaration order, which is the canonical order.
    for (HotkeyModifier modifier : modifiers) {
        text += rawValue(modifier);
        text += '+';
    }
    text += key.canonical();
    return text;
}

std::string HotkeyChord::display() const {
    // A leader chord shows the key's name, not its face: "Leader space".
    if (isLeader()) return "Leader " + key.canonical();
    std::string text;
    for (HotkeyModifier modifier : modifiers) {
        text += displayName(modifier);
        text += '+';
    }
    return text + hotkeyKeyFace(key);
}

std::string HotkeyChord::typed() const {
    if (isLeader()) return "leader+" + key.canonical();
    std::string text;
    for (HotkeyModifier modifier : modifiers) {
        text += typedName(modifier);
        text += '+';
    }
    return text + key.canonical();
}

unsigned hotkeyModifierBits(const HotkeyModifiers& modifiers) noexcept {
    unsigned bits = 0;
    for (HotkeyModifier modifier : modifiers) bits |= 1u << static_cast<unsigned>(modifier);
    return bits;
}

}  // namespace qb
