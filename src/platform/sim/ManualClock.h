// A clock that moves only when told. Starts at 1000 s, so 0 never reads as "now".
#pragma once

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

private:
    double now_ = start;
};

}  // namespace qb::sim
