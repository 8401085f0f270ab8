// Carrying a window to another display: the step a tile action asks for, and the window's frame
// on the target display, keeping its tile (or else its proportions).
#pragma once

#include <optional>
#include <vector>

#include "core/tile/Frame.h"
#include "core/tile/TileAction.h"

namespace qb {

// The result of a display move: the window's new frame, or no other display to go to.
struct DisplayShift {
    enum class Kind { moved, onlyOneDisplay };

    Kind kind = Kind::onlyOneDisplay;
    Frame frame;  // meaningful when moved

    static DisplayShift moved(const Frame& frame) { return {Kind::moved, frame}; }
    static DisplayShift onlyOneDisplay() { return {Kind::onlyOneDisplay, {}}; }

    friend bool operator==(const DisplayShift& a, const DisplayShift& b) {
        return a.kind == b.kind && (a.kind == Kind::onlyOneDisplay || a.frame == b.frame);
    }
};

// +1 for nextDisplay, -1 for previousDisplay, nullopt for every other action.
std::optional<int> displayDelta(const TileAction& action);

// Moves `window` by `delta` displays through `screens` (usable areas in display order), wrapping
// in both directions. The window is on the first screen that contains its centre (minimum edges
// included, maximum edges excluded), else on the first screen. onlyOneDisplay with fewer than two
// screens.
DisplayShift displayMove(const Frame& window, const std::vector<Frame>& screens, int delta, double gap);

// The window's frame on `to`: the same tile when it sits in one on `from` (within 8 points per
// edge on average), otherwise the same fractions of the screen (at least 1 × 1).
Frame frameMovedToDisplay(const Frame& window, const Frame& from, const Frame& to, double gap);

}  // namespace qb
