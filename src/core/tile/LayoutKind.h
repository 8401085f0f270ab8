// The six numbered layouts of the arrange layer (1 halves … 6 horizontal) and their text names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace qb {

enum class LayoutKind { halves, thirds, quarters, mainStack, stackMain, horizontal };

inline constexpr std::array<LayoutKind, 6> allLayoutKinds = {LayoutKind::halves,    LayoutKind::thirds,
                                                             LayoutKind::quarters,  LayoutKind::mainStack,
                                                             LayoutKind::stackMain, LayoutKind::horizontal};

// "halves", "thirds", "quarters", "mainStack", "stackMain" or "horizontal".
std::string_view layoutKindName(LayoutKind kind);

// The kind of exactly one of the six names (case-sensitive); nullopt otherwise.
std::optional<LayoutKind> layoutKindFromName(std::string_view name);

// The layout of the numbers 1 to 6; nullopt for every other number.
std::optional<LayoutKind> layoutKind(int number);

}  // namespace qb
