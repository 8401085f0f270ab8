// Tile frames from weighted bands. Each slot family has its own grid, so the halves, thirds and
// two-thirds do not line up with each other (on 1440 points with gap 8: 708, 469.33 and 944).
#include "core/tile/TileGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace qb {

namespace {

struct Band {
    double start;
    double size;
};

struct Cell {
    std::span<const double> columns;
    std::span<const double> rows;
    std::size_t column;
    std::size_t row;
};

constexpr std::array<double, 1> whole = {1};
constexpr std::array<double, 2> halves = {1, 1};
constexpr std::array<double, 3> thirds = {1, 1, 1};
constexpr std::array<double, 2> twoThenOne = {2, 1};
constexpr std::array<double, 2> oneThenTwo = {1, 2};

// NaN and negative gaps both count as no gap.
double usableGap(double gap) { return gap >= 0 ? gap : 0; }

Cell cellOf(TileSlot slot) {
    switch (slot) {
    case TileSlot::leftHalf: return {halves, whole, 0, 0};
    case TileSlot::rightHalf: return {halves, whole, 1, 0};
    case TileSlot::topHalf: return {whole, halves, 0, 0};
    case TileSlot::bottomHalf: return {whole, halves, 0, 1};
    case TileSlot::leftThird: return {thirds, whole, 0, 0};
    case TileSlot::centerThird: return {thirds, whole, 1, 0};
    case TileSlot::rightThird: return {thirds, whole, 2, 0};
    case TileSlot::leftTwoThirds: return {twoThenOne, whole, 0, 0};
    case TileSlot::rightTwoThirds: return {oneThenTwo, whole, 1, 0};
    case TileSlot::topLeft: return {halves, halves, 0, 0};
    case TileSlot::topRight: return {halves, halves, 1, 0};
    case TileSlot::bottomLeft: return {halves, halves, 0, 1};
    case TileSlot::bottomRight: return {halves, halves, 1, 1};
    case TileSlot::fill: break;
    }
    return {whole, whole, 0, 0};
}

// The band at `index` of a row of weighted bands with a gap before, between and after them.
Band band(double origin, double length, std::span<const double> weights, std::size_t index, double gap) {
    const double g = usableGap(gap);
    double sum = 0;
    for (double weight : weights) sum += weight;
    const auto n = static_cast<double>(weights.size());
    double usable = length - (n + 1) * g;
    // A screen too small for its gaps still gives every band some size.
    if (usable < n) usable = n;

    double start = origin + g;
    for (std::size_t i = 0;; ++i) {
        const double size = weights[i] / sum * usable;
        if (i == index) return {start, size};
        start += size + g;
    }
}

Frame frameOfCell(const Cell& cell, const Frame& screen, double gap) {
    const Band column = band(screen.x, screen.width, cell.columns, cell.column, gap);
    const Band row = band(screen.y, screen.height, cell.rows, cell.row, gap);
    return {column.start, row.start, column.size, row.size};
}

}  // namespace

Frame frameForTile(TileSlot slot, const Frame& screen, double gap) {
    if (slot == TileSlot::fill) {
        const double g = usableGap(gap);
        return {screen.x + g, screen.y + g, std::max(screen.width - 2 * g, 1.0),
                std::max(screen.height - 2 * g, 1.0)};
    }
    return frameOfCell(cellOf(slot), screen, gap);
}

std::vector<Frame> framesForLayout(LayoutKind kind, int windowCount, const Frame& screen, double gap) {
    const int n = std::max(windowCount, 1);
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(n));

    // Layouts with one main slot: the main frame, the rest stacked in the other slot. Beside two
    // thirds that is the thirds' own right or left third, a third of a gap further off than the
    // two-thirds grid's remaining cell would be: the slot families keep their own grids.
    const auto mainAndStack = [&](TileSlot main, TileSlot rest) {
        frames.push_back(frameForTile(main, screen, gap));
        if (n < 2) return;
        for (const Frame& frame : stack(frameForTile(rest, screen, gap), n - 1, gap)) frames.push_back(frame);
    };
    // Layouts with a fixed row of slots: as many as there are windows, the last slot stacking
    // whatever does not fit.
    const auto slotsThenStack = [&](std::span<const TileSlot> slots) {
        const auto slotCount = static_cast<int>(slots.size());
        if (n <= slotCount) {
            for (int i = 0; i < n; ++i) frames.push_back(frameForTile(slots[static_cast<std::size_t>(i)], screen, gap));
            return;
        }
        for (int i = 0; i + 1 < slotCount; ++i) {
            frames.push_back(frameForTile(slots[static_cast<std::size_t>(i)], screen, gap));
        }
        const Frame last = frameForTile(slots.back(), screen, gap);
        for (const Frame& frame : stack(last, n - (slotCount - 1), gap)) frames.push_back(frame);
    };

    switch (kind) {
    case LayoutKind::halves: mainAndStack(TileSlot::leftHalf, TileSlot::rightHalf); break;
    case LayoutKind::mainStack: mainAndStack(TileSlot::leftTwoThirds, TileSlot::rightThird); break;
    case LayoutKind::stackMain: mainAndStack(TileSlot::rightTwoThirds, TileSlot::leftThird); break;
    case LayoutKind::horizontal: mainAndStack(TileSlot::topHalf, TileSlot::bottomHalf); break;
    case LayoutKind::thirds: {
        constexpr std::array slots = {TileSlot::leftThird, TileSlot::centerThird, TileSlot::rightThird};
        slotsThenStack(slots);
        break;
    }
    case LayoutKind::quarters: {
        constexpr std::array slots = {TileSlot::topLeft, TileSlot::topRight, TileSlot::bottomLeft,
                                      TileSlot::bottomRight};
        slotsThenStack(slots);
        break;
    }
    }
    return frames;
}

std::vector<Frame> stack(const Frame& frame, int count, double gap) {
    if (count <= 1) return {frame};
    const double g = usableGap(gap);
    const auto n = static_cast<double>(count);
    const double height = std::max((frame.height - (n - 1) * g) / n, 1.0);
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        frames.push_back({frame.x, frame.y + static_cast<double>(i) * (height + g), frame.width, height});
    }
    return frames;
}

std::optional<TileSlot> inferSlot(const Frame& window, const Frame& screen, double gap, double tolerance) {
    const double limit = 4 * tolerance;
    std::optional<TileSlot> best;
    double bestDistance = 0;
    for (TileSlot slot : allTileSlots) {
        const Frame frame = frameForTile(slot, screen, gap);
        const double distance = std::fabs(frame.x - window.x) + std::fabs(frame.y - window.y) +
                                std::fabs(frame.width - window.width) + std::fabs(frame.height - window.height);
        // Written as "not within" so that a NaN distance never counts as a match.
        if (!(distance <= limit)) continue;
        if (best && !(distance < bestDistance)) continue;
        best = slot;
        bestDistance = distance;
    }
    return best;
}

std::optional<TileSlot> adjacentSlot(TileSlot slot, Direction direction) {
    using enum TileSlot;
    const auto pick = [direction](std::optional<TileSlot> left, std::optional<TileSlot> right,
                                  std::optional<TileSlot> up, std::optional<TileSlot> down) {
        switch (direction) {
        case Direction::left: return left;
        case Direction::right: return right;
        case Direction::up: return up;
        case Direction::down: return down;
        }
        return std::optional<TileSlot>{};
    };
    constexpr std::optional<TileSlot> none;
    switch (slot) {
    case leftHalf: return pick(none, rightHalf, none, none);
    case rightHalf: return pick(leftHalf, none, none, none);
    case topHalf: return pick(none, none, none, bottomHalf);
    case bottomHalf: return pick(none, none, topHalf, none);
    case leftThird: return pick(none, centerThird, none, none);
    case centerThird: return pick(leftThird, rightThird, none, none);
    case rightThird: return pick(centerThird, none, none, none);
    case leftTwoThirds: return pick(none, rightThird, none, none);
    case rightTwoThirds: return pick(leftThird, none, none, none);
    case topLeft: return pick(none, topRight, none, bottomLeft);
    case topRight: return pick(topLeft, none, none, bottomRight);
    case bottomLeft: return pick(none, bottomRight, topLeft, none);
    case bottomRight: return pick(bottomLeft, none, topRight, none);
    case fill: return none;
    }
    return none;
}

}  // namespace qb
