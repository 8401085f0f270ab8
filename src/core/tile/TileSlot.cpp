// Canonical names of the tile slots and the lenient reader of user-written slot names.
#include "core/tile/TileSlot.h"

#include <string>

#include "core/base/UnicodeText.h"

namespace qb {

// The one place where the names are spelled; tileSlotFromName searches through it, so reading and
// writing cannot disagree. The views point at literals and never dangle.
std::string_view tileSlotName(TileSlot slot) {
    switch (slot) {
    case TileSlot::leftHalf: return "left-half";
    case TileSlot::rightHalf: return "right-half";
    case TileSlot::topHalf: return "top-half";
    case TileSlot::bottomHalf: return "bottom-half";
    case TileSlot::leftThird: return "left-third";
    case TileSlot::centerThird: return "center-third";
    case TileSlot::rightThird: return "right-third";
    case TileSlot::leftTwoThirds: return "left-two-thirds";
    case TileSlot::rightTwoThirds: return "right-two-thirds";
    case TileSlot::topLeft: return "top-left";
    case TileSlot::topRight: return "top-right";
    case TileSlot::bottomLeft: return "bottom-left";
    case TileSlot::bottomRight: return "bottom-right";
    case TileSlot::fill: return "fill";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "fill";
}

std::optional<TileSlot> tileSlotFromName(std::string_view name) {
    // A slot left out of allTileSlots would have a name but could not be read back.
    for (TileSlot slot : allTileSlots) {
        if (tileSlotName(slot) == name) return slot;
    }
    return std::nullopt;
}

std::optional<TileSlot> parseTileSlot(std::string_view text) {
    // Normalising comes first, so " Left-Half " becomes "left-half" and is found by the canonical
    // lookup at the end.
    const std::string name = UnicodeText::lowercased(UnicodeText::trimmed(text));
    if (name == "maximize" || name == "max" || name == "full" || name == "fill") return TileSlot::fill;
    // The bare sides are not canonical names, so without these lines the lookup below would reject
    // them.
    if (name == "left") return TileSlot::leftHalf;
    if (name == "right") return TileSlot::rightHalf;
    if (name == "top") return TileSlot::topHalf;
    if (name == "bottom") return TileSlot::bottomHalf;
    return tileSlotFromName(name);
}

}  // namespace qb
