// Simulated display links ride on main-loop timers, so advancing the loop drives animations
// frame by frame with no extra stepping.
#include "platform/sim/SimDisplayLinks.h"

#include <algorithm>

namespace qb::sim {

namespace {

// Ties the timer to the link's lifetime: destroying the link stops its frames just as invalidate()
// does.
class SimDisplayLink : public port::DisplayLink {
public:
    explicit SimDisplayLink(std::shared_ptr<port::TimerHandle> timer) : timer_(std::move(timer)) {}
    ~SimDisplayLink() override { timer_->invalidate(); }
    void invalidate() override { timer_->invalidate(); }

private:
    std::shared_ptr<port::TimerHandle> timer_;
};

}  // namespace

std::unique_ptr<port::DisplayLink> SimDisplayLinks::make(port::ScreenId screen, port::FrameRateRange range,
                                                         std::function<void(double timestamp)> onFrame) {
    if (!available_) return nullptr;
    auto it = std::find_if(model_.screens.begin(), model_.screens.end(),
                           [screen](const port::ScreenInfo& s) { return s.id == screen; });
    if (it == model_.screens.end()) return nullptr;
    // Read once, so a later change of refreshHz does not affect this link. At 120 Hz the interval
    // is 1/120 s; zero or less falls back to 60. `range` is only recorded.
    double hz = it->refreshHz > 0 ? it->refreshHz : 60;
    // Lets the callback capture the clock itself rather than `this`.
    ManualClock& clock = clock_;
    auto timer = loop_.schedule(1.0 / hz, true, [&clock, onFrame = std::move(onFrame)] {
        if (onFrame) onFrame(clock.now());
    });
    requests_.push_back({screen, range});
    // Stored as a weak pointer before the move below empties `timer`, so this list does not keep
    // the timer alive.
    timers_.push_back(timer);
    return std::make_unique<SimDisplayLink>(std::move(timer));
}

std::size_t SimDisplayLinks::liveCount() const {
    // Entries stay listed, so both expired and invalidated timers must be skipped.
    return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), [](const auto& weak) {
        auto timer = weak.lock();
        return timer && timer->isValid();
    }));
}

}  // namespace qb::sim
