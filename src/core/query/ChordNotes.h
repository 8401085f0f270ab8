// Sentences that name the chords in force, for the help text and the settings tabs: a rebound
// chord is named as the user bound it, in the shown form ("Ctrl+Alt+L").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config/GeneralConfig.h"
#include "core/tile/ResolvedTileChord.h"

namespace qb::ChordNotes {

// The canonical texts of the chords the desktop holds (AppModel::heldChords); each sentence
// below marks a chord it names that is among them with HeldChords::mark.
using Held = std::vector<std::string>;

// The shown form of chord text ("ctrl+opt+cmd+left" → "Ctrl+Alt+Super+←"); text that is no chord is
// returned as it is.
std::string shown(std::string_view chordText, const Held& held = {});

// The shown form of an arrange-layer binding's chord in force (its override, else its own
// chord); empty for an unknown binding id.
std::string binding(const GeneralConfig& general, std::string_view id, const Held& held = {});

// The layout-cycling chord and, while it is on P, why:
// "Ctrl+Alt+Super+P cycles layouts (P for preset: L is focus right, as in vim)."
std::string layoutCycling(const GeneralConfig& general, const Held& held = {});
// Whether the layout-cycling chord in force is on P (any modifiers, not after the leader key).
bool layoutOnP(const GeneralConfig& general);

// The note under an arrange-layer binding in Settings, naming the chords in force: focus right
// on L's note is layoutCycling; nullopt where the binding has none.
std::optional<std::string> bindingNote(const GeneralConfig& general, const ResolvedTileChord& binding);

// "Ctrl+Alt+Super+Space turns the arrange layer on."
std::string arrangeLayer(const GeneralConfig& general, const Held& held = {});

// How config.toml writes the keys' own words. Said once wherever chords are explained.
inline constexpr std::string_view modifierKeys = "config.toml writes Alt as opt and Super as cmd.";

}  // namespace qb::ChordNotes
