// Nearest window in a direction, by centre distances.
#include "core/tile/WindowBox.h"

#include <algorithm>
#include <cmath>

namespace qb {

namespace {

// Windows whose along-distances differ by no more than this are treated as one row (or column)
// and told apart by how far off-axis they lie, so that visually adjacent windows win.
constexpr double sameRowSlack = 8;

// Edges this close are one edge: frames are written on whole pixels, so a shared edge may read
// a pixel apart.
constexpr double edgeSlack = 1;

// A window's extent along one axis.
struct Span {
    double low;
    double high;
};

// The length two spans share; 0 or less when they are apart.
double shared(Span a, Span b) { return std::min(a.high, b.high) - std::max(a.low, b.low); }

// Mostly apart: sharing less than half the shorter of them.
bool apart(Span a, Span b) { return shared(a, b) < std::min(a.high - a.low, b.high - b.low) * 0.5; }

// A window lies that way only when it is clearly there; `origin` is the start window. Along the
// axis of motion and across it:
// - beside the start window (level with it along the axis, apart across it) it is never before
//   or after it, however its centre falls: the half beside two quarters has its centre above
//   the lower quarter's top edge, by half a pixel once the frames are on whole pixels, by half
//   the gap with one, and by more when the half is a terminal a little short of its tile;
// - apart from it along the axis, it is that way;
// - overlapping it along the axis, it is that way when its centre is past the start window's
//   far edge, or when it lies within the start window's span on the far side (the start
//   window is wider or taller than its tile, kept on the screen by the manager, and covers
//   the windows beside its tile: only their centres can tell where they are). A window a few
//   pixels shorter beside the start one (a terminal sized in character cells) has its centre
//   slightly lower but overlaps it almost whole, so it is not below it.
bool clearlyBeyond(const Frame& origin, const Frame& other, Direction direction) {
    const bool horizontal = direction == Direction::left || direction == Direction::right;
    const auto alongOf = [&](const Frame& f) { return horizontal ? Span{f.x, f.maxX()} : Span{f.y, f.maxY()}; };
    const auto acrossOf = [&](const Frame& f) { return horizontal ? Span{f.y, f.maxY()} : Span{f.x, f.maxX()}; };
    Span start = alongOf(origin);
    Span candidate = alongOf(other);
    if (apart(acrossOf(origin), acrossOf(other)) && !apart(start, candidate)) return false;
    if (apart(start, candidate)) return true;
    // Mirrored for left and up, so that the motion always goes towards higher values.
    if (direction == Direction::left || direction == Direction::up) {
        start = {-start.high, -start.low};
        candidate = {-candidate.high, -candidate.low};
    }
    if ((candidate.low + candidate.high) * 0.5 > start.high) return true;
    return candidate.low > start.low + edgeSlack && candidate.high <= start.high + edgeSlack;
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
