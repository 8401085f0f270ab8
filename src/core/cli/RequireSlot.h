// The tile-name check of every command that takes a tile.
#pragma once

#include <string_view>

#include "core/tile/TileSlot.h"

namespace qb {

// The slot the text names (trimmed, case ignored, aliases such as "max" accepted). Throws
// QuillbayError::usage "Unknown tile <name>." with the name as typed when it names none.
TileSlot requireSlot(std::string_view name);

}  // namespace qb
