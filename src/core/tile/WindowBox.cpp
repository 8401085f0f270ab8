// Nearest window in a direction, by centre distances.
#include "core/tile/WindowBox.h"

#include <cmath>

namespace qb {

namespace {

// Windows whose along-distances differ by no more than this are treated as one row (or column)
// and told apart by how far off-axis they lie, so that visually adjacent windows win.
constexpr double sameRowSlack = 8;

}  // namespace

std::optional<std::string> neighborWindow(std::string_view from, Direction direction,
                                          const std::vector<WindowBox>& windows) {
    const WindowBox* origin = nullptr;
    for (const WindowBox& window : windows) {
        if (window.id == from) {
            origin = &window;
            break;
        }
    }
    if (origin == nullptr) return std::nullopt;
    const double originX = origin->frame.midX();
    const double originY = origin->frame.midY();

    const WindowBox* best = nullptr;
    double bestAlong = 0;
    double bestAcross = 0;
    for (const WindowBox& window : windows) {
        if (window.id == from) continue;
        const double dx = window.frame.midX() - originX;
        const double dy = window.frame.midY() - originY;
        double along = 0;
        double across = 0;
        switch (direction) {
        case Direction::left:
            if (!(dx < -1)) continue;
            along = -dx;
            across = std::fabs(dy);
            break;
        case Direction::right:
            if (!(dx > 1)) continue;
            along = dx;
            across = std::fabs(dy);
            break;
        case Direction::up:
            if (!(dy < -1)) continue;
            along = -dy;
            across = std::fabs(dx);
            break;
        case Direction::down:
            if (!(dy > 1)) continue;
            along = dy;
            across = std::fabs(dx);
            break;
        }
        const bool replaces = best == nullptr ||
                              (std::fabs(along - bestAlong) > sameRowSlack && along < bestAlong) ||
                              (std::fabs(along - bestAlong) <= sameRowSlack && across < bestAcross);
        if (!replaces) continue;
        best = &window;
        bestAlong = along;
        bestAcross = across;
    }
    if (best == nullptr) return std::nullopt;
    return best->id;
}

}  // namespace qb
