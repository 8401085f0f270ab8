// Presses by frame; see FrameActions.h.
#include "webhost/FrameActions.h"

namespace qb::webhost {

namespace {

using Clock = FrameActions::Clock;

bool fresh(Clock::time_point at, Clock::time_point now) { return now - at <= UserActions::lifespan; }

void dropStale(std::deque<Clock::time_point>& presses, Clock::time_point now) {
    while (!presses.empty() && !fresh(presses.front(), now)) presses.pop_front();
}

}  // namespace

void FrameActions::pressed(Clock::time_point at) {
    unplaced_.push_back(at);
    if (unplaced_.size() > kept) unplaced_.pop_front();
}

void FrameActions::reported(const std::string& origin, Clock::time_point now) {
    dropStale(unplaced_, now);
    if (unplaced_.empty()) return;
    // The latest: a press that reached no frame's observer (a click the engine dropped) must not
    // age the presses after it.
    const Clock::time_point at = unplaced_.back();
    unplaced_.pop_back();
    lastOrigin_ = origin;
    inherit(origin, at);
}

void FrameActions::inherit(const std::string& origin, Clock::time_point at) {
    if (origin.empty()) return;
    std::deque<Clock::time_point>& presses = presses_[origin];
    presses.push_back(at);
    if (presses.size() > kept) presses.pop_front();
}

bool FrameActions::takeForDownload(const std::string& origin, Clock::time_point now) {
    const auto own = presses_.find(origin);
    if (own == presses_.end()) return false;
    dropStale(own->second, now);
    if (own->second.empty()) {
        presses_.erase(own);
        return false;
    }
    own->second.pop_front();
    return true;
}

}  // namespace qb::webhost
