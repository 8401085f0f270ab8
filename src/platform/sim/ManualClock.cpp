// A clock that moves only when a test or the stepped loops move it.
#include "platform/sim/ManualClock.h"

namespace qb::sim {

void ManualClock::advance(double dt) {
    if (dt > 0) now_ += dt;
}

void ManualClock::advanceTo(double t) {
    if (t > now_) now_ = t;
}

}  // namespace qb::sim
