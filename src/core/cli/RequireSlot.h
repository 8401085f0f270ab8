// The tile-name check of every command that takes a tile.
#pragma once

#include <string>
#include <string_view>

#include "core/tile/TileSlot.h"

namespace qb {

// "Unknown tile <name>. The tiles are left-half, right-half, ... and fill.", with the name as
// typed.
std::string unknownTileMessage(std::string_view name);

// The slot the text names (trimmed, case ignored, aliases such as "max" accepted). Throws
// QuillbayError::usage with unknownTileMessage when it names none.
TileSlot requireSlot(std::string_view name);

}  // namespace qb
