// Notice placement.
#include "core/tile/DisplayNotice.h"

#include <algorithm>

namespace qb {

// Fixes the panel's width first, since centring needs it, then picks a side of the window and
// clamps to the screen.
Frame displayNoticeFrame(const std::optional<Frame>& near, NoticeSize panel, const Frame& screen) {
    constexpr double margin = 8;
    const double centre = near ? near->midX() : screen.midX();
    const double top = near ? near->y : screen.y + 48;
    const double bottom = near ? near->maxY() : screen.y + 48;

    // On a screen 100 wide, a 300 wide panel is cut to 84.
    const double width = std::min(panel.width, std::max(screen.width - 2 * margin, 1.0));
    const double height = panel.height;
    double x = centre - width / 2;
    double y = top - height - margin;
    if (y < screen.y + margin) y = bottom + margin;
    if (x < screen.x + margin) x = screen.x + margin;
    if (x + width > screen.maxX() - margin) x = screen.maxX() - margin - width;
    // For a panel too tall to fit, the max keeps the top margin and lets the bottom overrun.
    if (y + height > screen.maxY() - margin) y = std::max(screen.y + margin, screen.maxY() - margin - height);
    return {x, y, width, height};
}

}  // namespace qb
