// Switch hint curve.
#include "core/tile/SwitchHint.h"

#include <cmath>

namespace qb {

double switchHintProgress(double seconds) {
    constexpr double loop = 2.25;
    double p = std::fmod(seconds, loop);
    if (p < 0) p += loop;
    // Also catches NaN (from an infinite or NaN time), which would otherwise fall through to the
    // falling edge.
    if (!(p >= 0.55)) return 0;
    if (p < 0.95) return (p - 0.55) / 0.4;
    if (p < 1.85) return 1;
    return (loop - p) / 0.4;
}

}  // namespace qb
