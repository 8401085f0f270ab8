// What a tiling chord or bare key does, and its text token ("tile:focus-left", "tile:layout-3",
// "tile:exit"): global tiling chords are registered and fired under their tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/tile/Direction.h"

namespace qb {

struct TileAction {
    enum class Kind { focus, move, layout, fill, nextDisplay, previousDisplay, exit };

    Kind kind = Kind::fill;
    // Meaningful for focus and move only.
    Direction direction = Direction::left;
    // Meaningful for layout only.
    int layoutNumber = 0;

    static TileAction focus(Direction direction) { return {Kind::focus, direction, 0}; }
    static TileAction move(Direction direction) { return {Kind::move, direction, 0}; }
    static TileAction layout(int number) { return {Kind::layout, Direction::left, number}; }
    static TileAction fill() { return {Kind::fill, Direction::left, 0}; }
    static TileAction nextDisplay() { return {Kind::nextDisplay, Direction::left, 0}; }
    static TileAction previousDisplay() { return {Kind::previousDisplay, Direction::left, 0}; }
    static TileAction exit() { return {Kind::exit, Direction::left, 0}; }

    // "tile:focus-<direction>", "tile:move-<direction>", "tile:layout-<n>" (n in decimal, even
    // when it does not read back), "tile:fill", "tile:next-display", "tile:previous-display",
    // "tile:exit".
    std::string token() const;

    // The action of a token, compared exactly. "tile:layout-<n>" reads n strictly: ASCII digits
    // only, no sign, no leading zero, from 1 to 6. nullopt for anything else.
    static std::optional<TileAction> fromToken(std::string_view token);

    // Equal when the kinds are equal and so is the payload that kind carries.
    friend bool operator==(const TileAction& a, const TileAction& b);
};

}  // namespace qb
