// Whether the tiles of one layout split a work area exactly, as written to the screen: each
// tile on whole pixels and inside the area less the gap, no two overlapping, and every edge
// either on that inner boundary or exactly one gap from the facing edge of a tile beside it (or
// `mainGap` from it, where a layout puts a tile of another slot family beside its main one).
// For whole-pixel areas and gaps.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/tile/Frame.h"

namespace qb::test {

inline std::string describeTile(const Frame& f) {
    std::ostringstream out;
    out << "(" << f.x << ", " << f.y << ", " << f.width << ", " << f.height << ")";
    return out.str();
}

// What is wrong with the split, one finding after another; "" when the tiles split the area.
inline std::string splitProblem(const std::vector<Frame>& tiles, const Frame& area, double gap, double mainGap = -1) {
    const auto shared = [](double aLow, double aHigh, double bLow, double bHigh) {
        return std::min(aHigh, bHigh) - std::max(aLow, bLow);
    };
    const auto beside = [&](const Frame& a, const Frame& b, bool horizontal) {
        return horizontal ? shared(a.y, a.maxY(), b.y, b.maxY()) > 0 : shared(a.x, a.maxX(), b.x, b.maxX()) > 0;
    };
    const Frame inner{area.x + gap, area.y + gap, area.width - 2 * gap, area.height - 2 * gap};
    std::ostringstream out;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const Frame& t = tiles[i];
        const std::string name = describeTile(t);
        for (double value : {t.x, t.y, t.width, t.height}) {
            if (value != std::floor(value)) {
                out << name << " is not on whole pixels; ";
                break;
            }
        }
        if (t.x < inner.x || t.y < inner.y || t.maxX() > inner.maxX() || t.maxY() > inner.maxY()) {
            out << name << " leaves " << describeTile(inner) << "; ";
        }
        for (std::size_t j = i + 1; j < tiles.size(); ++j) {
            const Frame& u = tiles[j];
            if (shared(t.x, t.maxX(), u.x, u.maxX()) > 0 && shared(t.y, t.maxY(), u.y, u.maxY()) > 0) {
                out << name << " overlaps " << describeTile(u) << "; ";
            }
        }
        // Each edge closes the area or faces a neighbour exactly one gap away.
        const auto apart = [&](double low, double high) { return low + gap == high || (mainGap >= 0 && low + mainGap == high); };
        const auto faced = [&](bool horizontal, auto facing) {
            return std::any_of(tiles.begin(), tiles.end(),
                               [&](const Frame& u) { return &u != &t && beside(t, u, horizontal) && facing(u); });
        };
        if (t.x != inner.x && !faced(true, [&](const Frame& u) { return apart(u.maxX(), t.x); })) {
            out << name << " has a loose left edge; ";
        }
        if (t.maxX() != inner.maxX() && !faced(true, [&](const Frame& u) { return apart(t.maxX(), u.x); })) {
            out << name << " has a loose right edge; ";
        }
        if (t.y != inner.y && !faced(false, [&](const Frame& u) { return apart(u.maxY(), t.y); })) {
            out << name << " has a loose top edge; ";
        }
        if (t.maxY() != inner.maxY() && !faced(false, [&](const Frame& u) { return apart(t.maxY(), u.y); })) {
            out << name << " has a loose bottom edge; ";
        }
    }
    return out.str();
}

}  // namespace qb::test
