// The real program's clock: monotonic seconds from the steady clock, and real sleeps.
#pragma once

#include "platform/ports/Clock.h"

namespace qb::qt {

class QtClock : public port::Clock {
public:
    // Seconds on the steady clock's time line, shifted so the value is never 0. Thread-safe.
    double now() const override;
    // A sleep of the calling thread.
    void pause(double seconds) override;
};

}  // namespace qb::qt
