// Sentences that name the chords in force, for the help text and the settings tabs: a rebound
// chord is named as the user bound it, in the shown form ("Ctrl+Alt+L").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config/GeneralConfig.h"
#include "core/tile/ResolvedTileChord.h"

namespace qb::ChordNotes {

// The shown form of chord text ("ctrl+opt+cmd+left" → "Ctrl+Alt+Super+←"); text that is no chord is
// returned as it is.
std::string shown(std::string_view chordText);

// The shown form of an arrange-layer binding's chord in force (its override, else its own
// chord); empty for an unknown binding id.
std::string binding(const GeneralConfig& general, std::string_view id);

// "Focus right on L is Ctrl+Alt+Super+L, so Ctrl+Alt+Super+P cycles layouts."
std::string layoutCycling(const GeneralConfig& general);

// The note under an arrange-layer binding in Settings, naming the chords in force: the focus
// right on L note is layoutCycling; nullopt where the binding has none.
std::optional<std::string> bindingNote(const GeneralConfig& general, const ResolvedTileChord& binding);

// "Ctrl+Alt+Super+Space turns the arrange layer on."
std::string arrangeLayer(const GeneralConfig& general);

// "opt is the Alt key and cmd the Super key." Said once wherever the config words are explained.
inline constexpr std::string_view modifierKeys = "opt is the Alt key and cmd the Super key.";

}  // namespace qb::ChordNotes
