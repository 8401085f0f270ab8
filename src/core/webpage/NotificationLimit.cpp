// The notification limit of a web app; see NotificationLimit.h.
#include "core/webpage/NotificationLimit.h"

namespace qb {

bool NotificationLimit::allow(Clock::time_point now) {
    if (!since_ || available_ == burst) since_ = now;  // a full bucket earns nothing more
    const auto earned = (now - *since_) / interval;
    if (earned > 0) {
        available_ = earned >= burst - available_ ? burst : available_ + static_cast<int>(earned);
        *since_ += earned * interval;
    }
    if (available_ == 0) return false;
    --available_;
    return true;
}

}  // namespace qb
