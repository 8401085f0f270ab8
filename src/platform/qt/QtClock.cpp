// Steady-clock seconds; the shift by one second keeps 0 free to mean "never" in deadlines
// even right after boot, where the steady clock starts.
#include "platform/qt/QtClock.h"

#include <chrono>
#include <thread>

namespace qb::qt {

double QtClock::now() const {
    auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return 1.0 + std::chrono::duration<double>(sinceEpoch).count();
}

void QtClock::pause(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace qb::qt
