// Chord sentences built from the configured chords.
#include "core/query/ChordNotes.h"

#include "core/hotkey/HotkeyParser.h"
#include "core/tile/TileKeys.h"

namespace qb::ChordNotes {

std::string shown(std::string_view chordText) {
    if (const auto chord = HotkeyParser::tryParse(chordText)) return chord->display();
    return std::string(chordText);
}

std::string binding(const GeneralConfig& general, std::string_view id) {
    for (const ResolvedTileChord& row : TileKeys::resolved(general.tileHotkeys)) {
        if (row.id == id) return shown(row.chord);
    }
    return {};
}

std::string layoutCycling(const GeneralConfig& general) {
    return "Focus right on L is " + binding(general, "focus_l") + ", so " + shown(general.layoutHotkey) +
           " cycles layouts.";
}

std::optional<std::string> bindingNote(const GeneralConfig& general, const ResolvedTileChord& binding) {
    if (!binding.note) return std::nullopt;
    return binding.id == "focus_l" ? layoutCycling(general) : *binding.note;
}

std::string arrangeLayer(const GeneralConfig& general) {
    return shown(general.arrangeLayerHotkey) + " turns the arrange layer on.";
}

}  // namespace qb::ChordNotes
