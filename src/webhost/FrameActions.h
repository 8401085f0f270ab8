// The user's presses in the frames of a page, each the press of the frame it reached, known by
// that frame's origin. The host counts every press its view of the page receives (pressed); the
// link observer in the frame the press reaches reports it, with the frame's origin as the engine
// gives it (reported), before the page's own handlers see it. A report takes the latest fresh
// press not yet placed, so one for something the host did not count as a press (a held key's
// repeat, a modifier alone) finds none and is dropped. A frame saves a file only with a fresh
// press of its own origin, each press once: a press in the page lends nothing to a frame of
// another site in it, nor the other way round.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "webhost/UserActions.h"

namespace qb::webhost {

class FrameActions {
public:
    using Clock = UserActions::Clock;

    // The page's view received a press of the user.
    void pressed(Clock::time_point at = Clock::now());
    // The link observer of a frame of `origin` saw a press; "" (an opaque origin) gets none.
    void reported(const std::string& origin, Clock::time_point now = Clock::now());
    // The origin of the frame the latest press placed went to; "" before any.
    const std::string& lastOrigin() const { return lastOrigin_; }
    // The opener's press (at `at`, in a frame of `origin`) that opened this page's window: that
    // frame asks for the window's first document, and may save it as a file.
    void inherit(const std::string& origin, Clock::time_point at);

    // Whether a press of `origin`, no older than UserActions::lifespan, is left to save a file
    // with; it is used up then.
    bool takeForDownload(const std::string& origin, Clock::time_point now = Clock::now());

private:
    // Presses dropped first when more pile up: more than anyone makes in a user action's lifespan.
    static constexpr std::size_t kept = 32;

    std::deque<Clock::time_point> unplaced_;                       // counted, not yet reported
    std::map<std::string, std::deque<Clock::time_point>> presses_;  // by origin, not yet used
    std::string lastOrigin_;
};

}  // namespace qb::webhost
