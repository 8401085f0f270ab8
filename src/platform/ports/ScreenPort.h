// The displays, in the bottom-left convention (y grows upwards), with the flip height that
// turns them into the top-left space of window frames.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ports/Geometry.h"

namespace qb::port {

// Equal ids name the same display for as long as it stays connected.
struct ScreenId {
    std::uint64_t value = 0;
    friend bool operator==(const ScreenId&, const ScreenId&) = default;
};

// The smallest, in points, that the app makes a window of its own where the screen has room
// for it (below that its content scrolls).
inline constexpr Size smallestOwnWindow{360, 220};

struct ScreenInfo {
    ScreenId id;
    Rect frame;         // bottom-left space
    Rect visibleFrame;  // frame minus docks and panels, bottom-left space
    double refreshHz = 60;

    // Where a window of the app's own that needs at least `minimum` goes: the visible frame, or
    // the whole screen when the visible frame cannot hold it (a panel's strut or a work area set
    // wrongly can leave a few pixels).
    Rect roomFor(Size minimum) const {
        if (visibleFrame.width < minimum.width || visibleFrame.height < minimum.height) return frame;
        return visibleFrame;
    }

    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};

class ScreenPort {
public:
    virtual ~ScreenPort() = default;

    // In the system's own order (not sorted); empty when no display is attached.
    virtual std::vector<ScreenInfo> screens() = 0;

    // The screen holding the focused window; nullopt when there is none.
    virtual std::optional<ScreenId> mainScreen() = 0;

    // Height of the primary screen (the one at origin 0,0); 0 without screens. A bottom-left
    // rectangle r is the top-left frame (r.x, flipHeight - r.y - r.height, r.width, r.height).
    virtual double flipHeight() = 0;
};

}  // namespace qb::port
