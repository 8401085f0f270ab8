// Motion curve and write order.
#include "core/tile/TileMotion.h"

#include <cmath>
#include <cstddef>

namespace qb {

namespace {

// std::lerp lands exactly on the end value at t = 1, which plain from + (to − from) × t does not
// always do; the last frame of a move must be the target itself.
Frame lerp(const Frame& from, const Frame& to, double t) {
    return {std::lerp(from.x, to.x, t), std::lerp(from.y, to.y, t), std::lerp(from.width, to.width, t),
            std::lerp(from.height, to.height, t)};
}

}  // namespace

namespace TileMotion {

double easeOut(double progress) {
    // Written so that NaN falls into the first branch.
    double p = 0;
    if (progress > 1) {
        p = 1;
    } else if (progress > 0) {
        p = progress;
    }
    const double rest = 1 - p;
    return 1 - rest * rest * rest;
}

AxisWrite attributeOrder(const Frame& from, const Frame& to) {
    const double fromArea = from.width * from.height;
    const double toArea = to.width * to.height;
    if (fromArea - toArea > 1) return AxisWrite::sizeThenPosition;
    return AxisWrite::positionThenSize;
}

Frame frame(const Frame& from, const Frame& to, double progress) {
    const double e = easeOut(progress);
    return lerp(from, to, e);
}

}  // namespace TileMotion

std::vector<Frame> interpolatedFrames(const Frame& from, const Frame& to, int steps) {
    if (steps <= 1) return {to};
    std::vector<Frame> frames;
    frames.reserve(static_cast<std::size_t>(steps));
    const auto n = static_cast<double>(steps);
    for (int j = 1; j <= steps; ++j) {
        frames.push_back(lerp(from, to, static_cast<double>(j) / n));
    }
    return frames;
}

}  // namespace qb
