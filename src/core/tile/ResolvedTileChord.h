// One arrange-layer binding as the rest of the system sees it: the user's chord override applied,
// identified by the binding id (the row identity of every list of tile chords).
#pragma once

#include <optional>
#include <string>

#include "core/tile/TileAction.h"
#include "core/tile/TileKeyBinding.h"

namespace qb {

struct ResolvedTileChord {
    std::string id;
    TileKeyGroup group = TileKeyGroup::focus;
    std::string title;
    std::string panelLabel;
    std::string chord;  // the effective global chord, canonical text
    std::optional<std::string> note;
    std::string token;  // the action's token
    TileAction action;

    friend bool operator==(const ResolvedTileChord&, const ResolvedTileChord&) = default;
};

}  // namespace qb
