// A per-screen frame callback (the display clock of animations).
#pragma once

#include <functional>
#include <memory>

#include "platform/ports/ScreenPort.h"

namespace qb::port {

struct FrameRateRange {
    double minimum = 60;
    double maximum = 120;
    double preferred = 120;
    friend bool operator==(const FrameRateRange&, const FrameRateRange&) = default;
};

// Fires its callback on the main thread once per display frame from creation until
// invalidated or destroyed.
class DisplayLink {
public:
    virtual ~DisplayLink() = default;
    virtual void invalidate() = 0;
};

class DisplayLinkFactory {
public:
    virtual ~DisplayLinkFactory() = default;

    // The callback receives the frame's timestamp on the Clock's time line. Returns nullptr
    // when the screen has no link (unknown screen, no display); callers fall back to a timer.
    virtual std::unique_ptr<DisplayLink> make(ScreenId screen, FrameRateRange range,
                                              std::function<void(double timestamp)> onFrame) = 0;
};

}  // namespace qb::port
