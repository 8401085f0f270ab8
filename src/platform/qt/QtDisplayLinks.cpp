// Display links as repeating main-loop timers; the loop's timers already skip missed fires,
// which is what a late frame should do.
#include "platform/qt/QtDisplayLinks.h"

#include <algorithm>
#include <cmath>

namespace qb::qt {

namespace {

class TimerDisplayLink : public port::DisplayLink {
public:
    explicit TimerDisplayLink(std::shared_ptr<port::TimerHandle> timer) : timer_(std::move(timer)) {}
    ~TimerDisplayLink() override { timer_->invalidate(); }
    void invalidate() override { timer_->invalidate(); }

private:
    std::shared_ptr<port::TimerHandle> timer_;
};

}  // namespace

std::unique_ptr<port::DisplayLink> QtDisplayLinks::make(port::ScreenId screen, port::FrameRateRange,
                                                        std::function<void(double timestamp)> onFrame) {
    auto all = screens_.screens();
    auto it = std::find_if(all.begin(), all.end(), [screen](const port::ScreenInfo& s) { return s.id == screen; });
    if (it == all.end()) return nullptr;
    double hz = std::isfinite(it->refreshHz) && it->refreshHz > 0 ? it->refreshHz : 60;
    const port::Clock& clock = clock_;
    auto timer = mainLoop_.schedule(1.0 / hz, true, [&clock, onFrame = std::move(onFrame)] {
        if (onFrame) onFrame(clock.now());
    });
    return std::make_unique<TimerDisplayLink>(std::move(timer));
}

}  // namespace qb::qt
