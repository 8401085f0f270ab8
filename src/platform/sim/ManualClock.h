// A clock that moves only when told. Starts at 1000 s, so 0 never reads as "now".
#pragma once

#include <functional>
#include <vector>

#include "platform/ports/Clock.h"

namespace qb::sim {

class ManualClock : public port::Clock {
public:
    static constexpr double start = 1000.0;

    double now() const override { return now_; }

    // Moves forward by dt; a negative dt is ignored (the clock is monotonic).
    void advance(double dt);

    // Moves to t when t is later than now; never backwards.
    void advanceTo(double t);

    // Nothing sleeps: the clock moves forward by `seconds`, the pause is recorded, and then
    // `onPause` runs (a test's stand-in for what other programs do meanwhile).
    void pause(double seconds) override;
    const std::vector<double>& pauses() const { return pauses_; }
    std::function<void()> onPause;

private:
    double now_ = start;
    std::vector<double> pauses_;
};

}  // namespace qb::sim
