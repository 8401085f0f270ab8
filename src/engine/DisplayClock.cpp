// Display link or timer, whichever the desktop offers.
#include "engine/DisplayClock.h"

#include <optional>

namespace qb {

DisplayClock::~DisplayClock() {
    if (link_) link_->invalidate();
    if (timer_) timer_->invalidate();
}

void DisplayClock::start() {
    if (isRunning()) return;
    std::optional<port::ScreenId> screen = ports_.screens.mainScreen();
    if (!screen) {
        auto screens = ports_.screens.screens();
        if (!screens.empty()) screen = screens.front().id;
    }
    // Both callbacks capture `this`: the link stops firing when invalidated or destroyed, and
    // the timer is invalidated in stop() and the destructor.
    if (screen) link_ = ports_.displayLinks.make(*screen, frameRates, [this](double time) { step(time); });
    if (link_) return;
    const port::Clock& clock = ports_.clock;
    timer_ = ports_.mainLoop.schedule(timerInterval, true, [this, &clock] { step(clock.now()); });
}

void DisplayClock::stop() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (!link_) return;
    link_->invalidate();
    // stop() may run inside the link's own callback; the link object is released on a later
    // turn instead of under its caller's feet.
    std::shared_ptr<port::DisplayLink> retired = std::move(link_);
    ports_.mainLoop.post([retired] {});
}

void DisplayClock::step(double time) {
    if (onFrame) onFrame(time);
}

}  // namespace qb
