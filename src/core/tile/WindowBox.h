// A window as the neighbour search sees it (identity and frame), and that search: the window to
// focus next in a direction.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tile/Direction.h"
#include "core/tile/Frame.h"

namespace qb {

struct WindowBox {
    std::string id;
    Frame frame;

    friend bool operator==(const WindowBox&, const WindowBox&) = default;
};

// The id of the nearest window in `direction` from the first window whose id is `from`, judged
// by window centres: a window counts only when its centre lies more than 1 point that way and
// it is clearly there. A window beside the start one (overlapping it along that axis by at
// least half the shorter one, and across it by less) never is; otherwise it is when the two
// overlap along that axis by less than half the shorter one, when its centre is past the start
// window's edge on that side, or when it lies within the start window's span, short of its near
// edge. Along-distances within 8 points of each other are decided by the smaller
// across-distance, and ties keep the earlier window in the list. nullopt when `from` is not in
// the list or no window lies that way.
std::optional<std::string> neighborWindow(std::string_view from, Direction direction,
                                          const std::vector<WindowBox>& windows);

}  // namespace qb
