// A clock that moves only when a test or the stepped loops move it.
#include "platform/sim/ManualClock.h"

namespace qb::sim {

void ManualClock::advance(double dt) {
    if (dt > 0) now_ += dt;
}

void ManualClock::advanceTo(double t) {
    if (t > now_) now_ = t;
}

void ManualClock::pause(double seconds) {
    advance(seconds);
    pauses_.push_back(seconds);
    if (onPause) onPause();
}

}  // namespace qb::sim
