// The frame clock of animations: a display link on the main screen, or a 1/60-second timer on
// the main loop when no screen gives one. Calls `onFrame` with the frame time on the main
// thread; the frame writer decides what a frame does.
#pragma once

#include <functional>
#include <memory>

#include "platform/ports/Ports.h"

namespace qb {

class DisplayClock {
public:
    // Requested of the display link: 60 to 120 frames per second, preferably 120.
    static constexpr port::FrameRateRange frameRates{60, 120, 120};
    // Interval of the fallback timer.
    static constexpr double timerInterval = 1.0 / 60;

    explicit DisplayClock(const port::Ports& ports) : ports_(ports) {}
    ~DisplayClock();
    DisplayClock(const DisplayClock&) = delete;
    DisplayClock& operator=(const DisplayClock&) = delete;

    // Called with the frame time (the Clock's time line) on every frame while running.
    std::function<void(double time)> onFrame;

    // Main thread. Starts ticking; does nothing while already running.
    void start();
    // Main thread. Stops ticking; safe from inside onFrame.
    void stop();

    bool isRunning() const { return link_ != nullptr || timer_ != nullptr; }

private:
    void step(double time);

    port::Ports ports_;
    std::unique_ptr<port::DisplayLink> link_;
    std::shared_ptr<port::TimerHandle> timer_;
};

}  // namespace qb
