// Names and numbers of the six layouts.
#include "core/tile/LayoutKind.h"

namespace qb {

// Converts layouts to names and numbers and back. Names are spelt only in this switch, which
// layoutKindFromName searches by way of allLayoutKinds.
std::string_view layoutKindName(LayoutKind kind) {
    switch (kind) {
    case LayoutKind::halves: return "halves";
    case LayoutKind::thirds: return "thirds";
    case LayoutKind::quarters: return "quarters";
    case LayoutKind::mainStack: return "mainStack";
    case LayoutKind::stackMain: return "stackMain";
    case LayoutKind::horizontal: return "horizontal";
    }
    // Reached only by a value outside the six enumerators.
    return "halves";
}

std::optional<LayoutKind> layoutKindFromName(std::string_view name) {
    for (LayoutKind kind : allLayoutKinds) {
        if (layoutKindName(kind) == name) return kind;
    }
    return std::nullopt;
}

std::optional<LayoutKind> layoutKind(int number) {
    if (number < 1 || number > static_cast<int>(allLayoutKinds.size())) return std::nullopt;
    // Numbers are positions in allLayoutKinds, so reordering it renumbers the layouts: 4 is index
    // 3, mainStack.
    return allLayoutKinds[static_cast<std::size_t>(number - 1)];
}

}  // namespace qb
