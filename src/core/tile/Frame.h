// A rectangle in points in the desktop's top-left space (y grows downwards), which every window
// and tile frame uses, the flip from the bottom-left space in which screens are reported, and
// the snap to whole device pixels that a frame takes before it is written.
#pragma once

#include <cmath>

namespace qb {

struct Frame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }

    friend bool operator==(const Frame&, const Frame&) = default;
};

// Screen rectangles arrive in the bottom-left convention (y grows upwards from the bottom of the
// primary screen, the one at origin 0,0). `flipHeight` is that screen's height, supplied by the
// screen port. The flip is its own inverse; a screen's usable area is its visible frame passed
// through topLeftFrame.
inline Frame topLeftFrame(const Frame& bottomLeft, double flipHeight) {
    return {bottomLeft.x, flipHeight - bottomLeft.y - bottomLeft.height, bottomLeft.width, bottomLeft.height};
}

inline Frame bottomLeftFrame(const Frame& topLeft, double flipHeight) {
    return {topLeft.x, flipHeight - topLeft.y - topLeft.height, topLeft.width, topLeft.height};
}

// The frame on whole pixels, each edge moved to the nearest one (halves upwards). Edges are
// snapped rather than the origin and the size, so frames that share an edge, or lie a whole gap
// apart, still do on the screen: rounding a tile's y and height separately took 397.5 + 370.5
// to 398 + 371, one pixel past the screen's bottom. A hair below a half, as sums of halves may
// come out, counts as the half, so both sides of a shared edge land on the same pixel.
inline Frame wholePixels(const Frame& frame) {
    const auto snap = [](double edge) { return std::floor(edge + 0.5 + 1e-7); };
    const double x = snap(frame.x);
    const double y = snap(frame.y);
    return {x, y, snap(frame.maxX()) - x, snap(frame.maxY()) - y};
}

}  // namespace qb
