// A rectangle in points in the desktop's top-left space (y grows downwards), which every window
// and tile frame uses, and the flip from the bottom-left space in which screens are reported.
#pragma once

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

}  // namespace qb
