// One built-in arrange-layer binding: its bare key inside the layer, its global chord outside it,
// and the tile action both trigger.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/hotkey/HotkeyKey.h"
#include "core/tile/TileAction.h"

namespace qb {

// The section of the arrange-layer panel and of the settings list that shows a binding.
enum class TileKeyGroup { focus, move, layout, more };

// "focus", "move", "layout" or "more".
std::string_view tileKeyGroupName(TileKeyGroup group);

struct TileKeyBinding {
    std::string id;  // also its key in the [tile_hotkeys] table of overrides
    TileKeyGroup group = TileKeyGroup::focus;
    std::string title;
    std::string panelLabel;
    HotkeyKey key;
    bool shifted = false;  // the bare key counts only when the Shift state equals this
    TileAction action;
    std::vector<std::string> characters;  // typed characters that also count as the bare key
    std::string defaultChord;             // canonical chord text
    std::optional<std::string> note;      // shown with the chord while it is the default

    friend bool operator==(const TileKeyBinding&, const TileKeyBinding&) = default;
};

}  // namespace qb
