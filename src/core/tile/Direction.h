// The four directions of focus and move actions, with their text names ("left", "right", "up",
// "down") used in tile tokens.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qb {

enum class Direction { left, right, up, down };

inline constexpr std::array<Direction, 4> allDirections = {Direction::left, Direction::right, Direction::up,
                                                           Direction::down};

// "left", "right", "up" or "down".
std::string_view directionName(Direction direction);

// The direction of exactly one of the four names (case-sensitive, no trimming); nullopt otherwise.
std::optional<Direction> directionFromName(std::string_view name);

}  // namespace qb
