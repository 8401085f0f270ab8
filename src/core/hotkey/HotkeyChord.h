// A chord value: a modifier set and a key. Its canonical text is the only form in which chords
// are stored, compared and looked up; its display text is for menus and lists.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/hotkey/HotkeyKey.h"
#include "core/hotkey/HotkeyModifier.h"

namespace qb {

struct HotkeyChord {
    HotkeyModifiers modifiers;
    HotkeyKey key;

    // True when `modifiers` contains `leader`.
    bool isLeader() const noexcept;

    // "leader+" and the key's canonical text for a leader chord (other modifiers not written);
    // otherwise the raw values of the present modifiers in the order ctrl, opt, shift, cmd and
    // the key's canonical text, joined by "+": "ctrl+opt+h", "cmd+space", "leader+k".
    std::string canonical() const;

    // "Leader " and the key's canonical text for a leader chord ("Leader space"); otherwise the
    // names of the present modifiers in the order Ctrl, Alt, Shift, Super, then the key face, joined
    // by "+": "Ctrl+Alt+H", "Ctrl+Alt+Shift+←".
    std::string display() const;

    // What a chord field shows, and reads back as this chord: the words on the keys in lower
    // case in the order ctrl, alt, shift, super, then the key's canonical text, joined by "+":
    // "ctrl+alt+super+b", "alt+shift+left"; "leader+" and the key for a leader chord.
    std::string typed() const;

    friend bool operator==(const HotkeyChord&, const HotkeyChord&) = default;
};

// Bits of the modifiers present (ctrl 1, opt 2, shift 4, cmd 8, leader 16); a compact hash input.
unsigned hotkeyModifierBits(const HotkeyModifiers& modifiers) noexcept;

}  // namespace qb

template <>
struct std::hash<qb::HotkeyChord> {
    std::size_t operator()(const qb::HotkeyChord& chord) const noexcept {
        return std::hash<qb::HotkeyKey>{}(chord.key) * 37u + qb::hotkeyModifierBits(chord.modifiers);
    }
};
