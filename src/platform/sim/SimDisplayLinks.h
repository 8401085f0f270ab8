// Simulated display links: a repeating timer on the stepped main loop at the screen's
// refresh rate, handing the callback the manual clock's time.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/ports/DisplayLink.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimMainLoop.h"
#include "platform/sim/SimModel.h"

namespace qb::sim {

class SimDisplayLinks : public port::DisplayLinkFactory {
public:
    SimDisplayLinks(SimModel& model, ManualClock& clock, SimMainLoop& loop)
        : model_(model), clock_(clock), loop_(loop) {}

    // nullptr for a screen the model does not have, or while links are unavailable.
    // The link fires every 1 / refreshHz seconds (60 Hz when the screen gives none).
    std::unique_ptr<port::DisplayLink> make(port::ScreenId screen, port::FrameRateRange range,
                                            std::function<void(double timestamp)> onFrame) override;

    void setAvailable(bool available) { available_ = available; }

    struct Request {
        port::ScreenId screen;
        port::FrameRateRange range;
    };
    // Every make() call that produced a link, in order.
    const std::vector<Request>& requests() const { return requests_; }
    // Links made and not yet invalidated or destroyed.
    std::size_t liveCount() const;

private:
    SimModel& model_;
    ManualClock& clock_;
    SimMainLoop& loop_;
    bool available_ = true;
    std::vector<Request> requests_;
    std::vector<std::weak_ptr<port::TimerHandle>> timers_;
};

}  // namespace qb::sim
