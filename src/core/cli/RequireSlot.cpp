// Tile names typed by people, checked once for every command.
#include "core/cli/RequireSlot.h"

#include <string>

#include "core/base/QuillbayError.h"

namespace qb {

TileSlot requireSlot(std::string_view name) {
    if (auto slot = parseTileSlot(name)) return *slot;
    throw QuillbayError::usage("Unknown tile " + std::string(name) + ".");
}

}  // namespace qb
