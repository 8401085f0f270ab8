// Chord sentences built from the configured chords.
#include "core/query/ChordNotes.h"

#include <algorithm>

#include "core/hotkey/HeldChords.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/tile/TileKeys.h"

namespace qb::ChordNotes {

std::string shown(std::string_view chordText, const Held& held) {
    const auto chord = HotkeyParser::tryParse(chordText);
    if (!chord) return std::string(chordText);
    std::string text = chord->display();
    // The comparison uses the canonical text, so a chord is marked however the user spelled it,
    // provided the entries in held are canonical too.
    if (std::find(held.begin(), held.end(), chord->canonical()) != held.end()) text += HeldChords::mark;
    return text;
}

std::string binding(const GeneralConfig& general, std::string_view id, const Held& held) {
    for (const ResolvedTileChord& row : TileKeys::resolved(general.tileHotkeys)) {
        // The resolved row already carries the override or the default, so no second lookup is
        // needed here.
        if (row.id == id) return shown(row.chord, held);
    }
    return {};
}

std::string layoutCycling(const GeneralConfig& general, const Held& held) {
    return TileKeys::layoutCyclingNote(shown(general.layoutHotkey, held), layoutOnP(general));
}

bool layoutOnP(const GeneralConfig& general) {
    const auto chord = HotkeyParser::tryParse(general.layoutHotkey);
    // Text that does not parse counts as not being on P.
    return chord && !chord->isLeader() && chord->key == HotkeyKey::character("p");
}

std::optional<std::string> bindingNote(const GeneralConfig& general, const ResolvedTileChord& binding) {
    if (!binding.note) return std::nullopt;
    // The focus_l note is rebuilt because it names the layout chord, which the user can rebind. No
    // held list is passed, so this note never carries the held mark.
    return binding.id == "focus_l" ? layoutCycling(general) : *binding.note;
}

std::string arrangeLayer(const GeneralConfig& general, const Held& held) {
    return shown(general.arrangeLayerHotkey, held) + " turns the arrange layer on.";
}

}  // namespace qb::ChordNotes
