// Nearest window in a direction, by centre distances.
#include "core/tile/WindowBox.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Windows whose along-distances differ by no more than this are treated as one row (or column)
// and told apart by how far off-axis they lie, so that visually adjacent windows win.
constexpr double sameRowSlack = 8;

// The length two spans [aLow, aHigh] and [bLow, bHigh] share; 0 when they are apart.
double shared(double aLow, double aHigh, double bLow, double bHigh) {
    return std::max(0.0, std::min(aHigh, bHigh) - std::max(aLow, bLow));
}

// A window lies that way only when it is clearly there: its centre is past the start window's
// edge on that side, or the two overlap along that axis by less than half the shorter of them.
// A window beside the start one that is a few pixels shorter (a terminal sized in character
// cells) has its centre slightly lower but overlaps it almost whole, so it is not below it.
bool clearlyBeyond(const Frame& origin, const Frame& other, Direction direction) {
    const bool horizontal = direction == Direction::left || direction == Direction::right;
    const double overlap = horizontal ? shared(origin.x, origin.maxX(), other.x, other.maxX())
                                      : shared(origin.y, origin.maxY(), other.y, other.maxY());
    const double shorter = horizontal ? std::min(origin.width, other.width) : std::min(origin.height, other.height);
    if (overlap < shorter * 0.5) return true;
    switch (direction) {
    case Direction::left: return other.midX() < origin.x;
    case Direction::right: return other.midX() > origin.maxX();
    case Direction::up: return other.midY() < origin.y;
    case Direction::down: return other.midY() > origin.maxY();
    }
    return false;
}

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
        if (!clearlyBeyond(origin->frame, window.frame, direction)) continue;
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
