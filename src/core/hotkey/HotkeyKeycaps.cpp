// Keycap labels of chord text.
#include "core/hotkey/HotkeyKeycaps.h"

#include "core/hotkey/HotkeyParser.h"

namespace qb {

// Gives one label per key of a chord: the ordinary modifiers in set order, then the leader if
// present, then the key's face; text the parser refuses gives an empty list.
std::vector<std::string> hotkeyKeycaps(std::string_view text) {
    const std::optional<HotkeyChord> parsed = HotkeyParser::tryParse(text);
    if (!parsed) return {};
    const HotkeyChord& chord = *parsed;
    std::vector<std::string> labels;
    for (HotkeyModifier modifier : chord.modifiers) {
        if (modifier != HotkeyModifier::leader) labels.emplace_back(displayName(modifier));
    }
    if (chord.isLeader()) labels.emplace_back(displayName(HotkeyModifier::leader));
    labels.push_back(hotkeyKeyFace(chord.key));
    return labels;
}

}  // namespace qb
