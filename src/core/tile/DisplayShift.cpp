// Display moves.
#include "core/tile/DisplayShift.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/tile/TileGeometry.h"

namespace qb {

namespace {

bool contains(const Frame& screen, double x, double y) {
    return screen.x <= x && x < screen.maxX() && screen.y <= y && y < screen.maxY();
}

}  // namespace

std::optional<int> displayDelta(const TileAction& action) {
    if (action.kind == TileAction::Kind::nextDisplay) return 1;
    if (action.kind == TileAction::Kind::previousDisplay) return -1;
    return std::nullopt;
}

DisplayShift displayMove(const Frame& window, const std::vector<Frame>& screens, int delta, double gap) {
    if (screens.size() < 2) return DisplayShift::onlyOneDisplay();
    const double midX = window.midX();
    const double midY = window.midY();
    std::size_t current = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (contains(screens[i], midX, midY)) {
            current = i;
            break;
        }
    }
    // 64-bit, and the remainder taken first, so that no delta can overflow the sum.
    const auto n = static_cast<std::int64_t>(screens.size());
    const auto target = static_cast<std::size_t>((static_cast<std::int64_t>(current) + delta % n + n) % n);
    return DisplayShift::moved(frameMovedToDisplay(window, screens[current], screens[target], gap));
}

Frame frameMovedToDisplay(const Frame& window, const Frame& from, const Frame& to, double gap) {
    if (const auto slot = inferSlot(window, from, gap, 8)) return frameForTile(*slot, to, gap);

    // A window in no tile keeps its place and size as fractions of the screen; a degenerate
    // source screen maps to the whole target along that axis.
    double rx = 0;
    double rw = 1;
    if (from.width != 0) {
        rx = (window.x - from.x) / from.width;
        rw = window.width / from.width;
    }
    double ry = 0;
    double rh = 1;
    if (from.height != 0) {
        ry = (window.y - from.y) / from.height;
        rh = window.height / from.height;
    }
    return {to.x + to.width * rx, to.y + to.height * ry, std::max(to.width * rw, 1.0),
            std::max(to.height * rh, 1.0)};
}

}  // namespace qb
