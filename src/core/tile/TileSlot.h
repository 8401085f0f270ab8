// The 14 named tile slots and their text names, as written in the configuration file, on the
// command line and in output.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qb {

// Declaration order matters: slot inference tries the slots in this order.
enum class TileSlot {
    leftHalf,
    rightHalf,
    topHalf,
    bottomHalf,
    leftThird,
    centerThird,
    rightThird,
    leftTwoThirds,
    rightTwoThirds,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight,
    fill,
};

inline constexpr std::array<TileSlot, 14> allTileSlots = {
    TileSlot::leftHalf,      TileSlot::rightHalf,      TileSlot::topHalf,     TileSlot::bottomHalf,
    TileSlot::leftThird,     TileSlot::centerThird,    TileSlot::rightThird,  TileSlot::leftTwoThirds,
    TileSlot::rightTwoThirds, TileSlot::topLeft,       TileSlot::topRight,    TileSlot::bottomLeft,
    TileSlot::bottomRight,   TileSlot::fill,
};

// The canonical slot name, e.g. "left-half", "right-two-thirds", "fill".
std::string_view tileSlotName(TileSlot slot);

// The slot of exactly one of the 14 canonical names (no trimming, no case folding, no aliases).
std::optional<TileSlot> tileSlotFromName(std::string_view name);

// The slot a user's text names: white space trimmed, case folded, and the aliases "maximize",
// "max", "full", "fill" (fill), "left", "right", "top", "bottom" (the halves) accepted.
// nullopt when the text names no slot; never throws.
std::optional<TileSlot> parseTileSlot(std::string_view text);

}  // namespace qb
