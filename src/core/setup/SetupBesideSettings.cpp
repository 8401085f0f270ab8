// Placement of the setup window beside a settings window; see the header for the rules.
#include "core/setup/SetupBesideSettings.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qb::SetupBesideSettings {

namespace {

// Computes the setup window's frame from plain numbers and keeps no state. The height position is
// settled first; then a place on either side of the anchor is tried, and only when neither fits
// are four clamped positions scored against each other. The scoring reduces windows to horizontal
// intervals and compares how much they overlap and how far apart they lie.
struct Span {
    double low = 0;
    double high = 0;
};

double overlap(Span a, Span b) { return std::max(0.0, std::min(a.high, b.high) - std::max(a.low, b.low)); }

double distance(Span a, Span b) {
    if (a.high < b.low) return b.low - a.high;
    if (b.high < a.low) return a.low - b.high;
    return 0;
}

}  // namespace

Frame accessibilityListFrame(const Frame& frame, double sidebar) {
    double inset = 0;
    // Stopping at width - 1 leaves a strip of the list: a frame 200 wide with a 240 sidebar gets
    // inset 199 and width 1.
    if (frame.width >= 1 && sidebar > 0) inset = std::min(sidebar, frame.width - 1);
    return {frame.x + inset, frame.y, std::max(frame.width - inset, 1.0), frame.height};
}

Frame setupWindowBesideSettings(double windowWidth, double windowHeight, const Frame& anchor, const Frame& visible,
                                double gapWidth) {
    const double width = std::max(windowWidth, 1.0);
    const double height = std::max(windowHeight, 1.0);

    double y = 0;
    // With y growing upwards, the top edge is maxY(). A window this tall cannot satisfy both
    // limits below, so its top is kept visible and the rest runs off the bottom.
    if (height >= visible.height) {
        y = visible.maxY() - height;
    } else {
        y = anchor.maxY() - height;
        y = std::max(y, visible.y);
        y = std::min(y, visible.maxY() - height);
    }

    const double right = anchor.maxX() + gapWidth;
    const double left = anchor.x - gapWidth - width;
    const auto fits = [&](double x) { return x >= visible.x - 0.01 && x + width <= visible.maxX() + 0.01; };
    const bool rightFits = fits(right);
    const bool leftFits = fits(left);
    if (rightFits && leftFits) {
        const double roomRight = visible.maxX() - right;
        const double roomLeft = anchor.x - gapWidth - visible.x;
        return {roomLeft <= roomRight ? right : left, y, width, height};
    }
    if (rightFits) return {right, y, width, height};
    if (leftFits) return {left, y, width, height};

    // Neither side fits: overlap the anchor, sparing its list as far as possible.
    const Frame list = accessibilityListFrame(anchor, sidebarWidth);
    const Span listSpan{list.x, list.maxX()};
    const Span anchorSpan{anchor.x, anchor.maxX()};
    const double lowest = visible.x;
    const double highest = visible.maxX() - width;
    // std::clamp requires low <= high, which fails when the window is wider than `visible`; such a
    // window starts at the left edge.
    const auto clamp = [&](double x) { return highest < lowest ? lowest : std::clamp(x, lowest, highest); };

    const auto measures = [&](double x) {
        const Span window{x, x + width};
        return std::array<double, 3>{overlap(window, listSpan), distance(window, anchorSpan), distance(window, listSpan)};
    };
    // Example: visible 0 to 1440, width 760, anchor 400 to 1100, gap 16. The list spans 640 to
    // 1100 and the four positions clamp to 0 or 680; 0 covers 120 of the list, 680 covers 420, so
    // 0 wins.
    double best = clamp(listSpan.low - width);
    for (const double candidate : {clamp(listSpan.high), clamp(left), clamp(right)}) {
        const auto a = measures(candidate);
        const auto b = measures(best);
        bool better = false;
        bool decided = false;
        // The measures are ranked, not summed: the first one differing by more than 0.5 decides,
        // and later ones are ignored.
        for (std::size_t i = 0; i < a.size() && !decided; ++i) {
            if (std::abs(a[i] - b[i]) > 0.5) {
                better = a[i] < b[i];
                decided = true;
            }
        }
        if (!decided) better = candidate < best;
        if (better) best = candidate;
    }
    return {best, y, width, height};
}

}  // namespace qb::SetupBesideSettings
