// The real program's display clock: one precise main-loop timer per link, ticking at the
// screen's refresh rate (X11 gives no vertical-blank callback to a plain client).
#pragma once

#include <functional>
#include <memory>

#include "platform/ports/Clock.h"
#include "platform/ports/DisplayLink.h"
#include "platform/ports/MainLoop.h"
#include "platform/ports/ScreenPort.h"

namespace qb::qt {

class QtDisplayLinks : public port::DisplayLinkFactory {
public:
    // All three must outlive the factory and every link it made.
    QtDisplayLinks(port::ScreenPort& screens, const port::Clock& clock, port::MainLoop& mainLoop)
        : screens_(screens), clock_(clock), mainLoop_(mainLoop) {}

    // A link firing on the main thread every 1 / refreshHz of the screen (60 Hz when the
    // screen reports none), passing the clock's time; the frame-rate range is not used (the
    // screen's own rate is the ceiling anyway). nullptr for a screen the screen port does not
    // list. Invalidating or destroying the link stops it; from the main thread no frame comes
    // afterwards, from another thread no frame starts afterwards.
    std::unique_ptr<port::DisplayLink> make(port::ScreenId screen, port::FrameRateRange range,
                                            std::function<void(double timestamp)> onFrame) override;

private:
    port::ScreenPort& screens_;
    const port::Clock& clock_;
    port::MainLoop& mainLoop_;
};

}  // namespace qb::qt
