// The real program's clock: monotonic seconds from the steady clock.
#pragma once

#include "platform/ports/Clock.h"

namespace qb::qt {

class QtClock : public port::Clock {
public:
    // Seconds on the steady clock's time line, shifted so the value is never 0. Thread-safe.
    double now() const override;
};

}  // namespace qb::qt
