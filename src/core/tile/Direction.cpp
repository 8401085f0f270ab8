// Text names of the four directions.
#include "core/tile/Direction.h"

namespace qb {

// Converts directions to their text names and back. The reverse lookup compares against the names
// given here, so both ways agree as long as `allDirections` lists every enumerator.
std::string_view directionName(Direction direction) {
    switch (direction) {
    case Direction::left: return "left";
    case Direction::right: return "right";
    case Direction::up: return "up";
    case Direction::down: return "down";
    }
    return "left";
}

std::optional<Direction> directionFromName(std::string_view name) {
    for (Direction direction : allDirections) {
        if (directionName(direction) == name) return direction;
    }
    return std::nullopt;
}

}  // namespace qb
