// A rectangle of the drawing code in points. The layout functions of the views work with the
// origin at the bottom left and y growing upwards; `flipped` turns such a rectangle into the
// top-left form a painter uses, and is the only place where the two meet.
#pragma once

namespace qb::look {

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Box&, const Box&) = default;

    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    // Smaller by `by` on every side.
    Box inset(double by) const { return {x + by, y + by, width - 2 * by, height - 2 * by}; }
    bool contains(double px, double py) const { return px >= x && px <= maxX() && py >= y && py <= maxY(); }
};

// Bottom-left to top-left (and back) inside a space `spaceHeight` high.
inline Box flipped(const Box& box, double spaceHeight) {
    return {box.x, spaceHeight - box.y - box.height, box.width, box.height};
}

}  // namespace qb::look
