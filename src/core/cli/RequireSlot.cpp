// Tile names typed by people, checked once for every command.
#include "core/cli/RequireSlot.h"

#include <string>

#include "core/base/QuillbayError.h"

namespace qb {

std::string unknownTileMessage(std::string_view name) {
    // The names to pick from, so the answer says what would have worked.
    std::string message = "Unknown tile " + std::string(name) + ". The tiles are ";
    for (std::size_t i = 0; i < allTileSlots.size(); ++i) {
        if (i > 0) message += i + 1 == allTileSlots.size() ? " and " : ", ";
        message += tileSlotName(allTileSlots[i]);
    }
    return message + ".";
}

TileSlot requireSlot(std::string_view name) {
    if (auto slot = parseTileSlot(name)) return *slot;
    throw QuillbayError::usage(unknownTileMessage(name));
}

}  // namespace qb
