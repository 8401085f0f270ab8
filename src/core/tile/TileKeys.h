// The 27 built-in arrange-layer bindings, the same bindings with the user's chord overrides
// applied, and the action of a bare key pressed inside the arrange layer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tile/ResolvedTileChord.h"
#include "core/tile/TileAction.h"
#include "core/tile/TileKeyBinding.h"

namespace qb::TileKeys {

// Binding id to chord text, as written in the [tile_hotkeys] table of the configuration.
using Overrides = std::map<std::string, std::string>;

// The built-in bindings in panel order: focus by arrows and H J K L, move likewise with Shift,
// layouts 1 to 6, fill, previous and next display, and leaving the layer by Return or Escape.
// Built once; never changes.
const std::vector<TileKeyBinding>& bindings();

// The 27 bindings in order, each with the canonical text of its override when the override
// parses as a chord, else its default chord (a bad or empty override is ignored silently). The
// note is kept only while the chord equals the default. Overrides under unknown ids are ignored.
std::vector<ResolvedTileChord> resolved(const Overrides& overrides);

// The action of a bare key press: among the bindings whose Shift state matches `shift`, the first
// whose key has `keyCode`; failing that, the first one of whose characters equals `characters`
// or its lower-cased form. nullopt when nothing matches.
std::optional<TileAction> action(std::uint32_t keyCode, std::string_view characters, bool shift);

// Why the layout-cycling chord is on P, not L: "P for preset: L is focus right, as in vim".
inline constexpr std::string_view layoutKeyReason = "P for preset: L is focus right, as in vim";

// The note on the layout-cycling chord, `shown` being its shown form: "<shown> cycles layouts"
// followed by " (" layoutKeyReason ")" while the chord is on P, and a full stop.
std::string layoutCyclingNote(std::string_view shown, bool onP);

// The title of the first resolved binding whose token and chord both equal the given ones.
std::optional<std::string> title(std::string_view token, std::string_view chord, const Overrides& overrides);

}  // namespace qb::TileKeys
