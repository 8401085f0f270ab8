// Monotonic time in seconds. Only differences are meaningful; a backend never returns 0,
// so 0 can stand for "never" in deadlines. Also the one way the controller waits in place.
#pragma once

namespace qb::port {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    // Blocks the calling thread for `seconds` (nothing for 0 or less). Only for short, bounded
    // waits that cannot be turned into a timer, such as letting a file another program is
    // saving settle before it is read.
    virtual void pause(double seconds) = 0;
};

}  // namespace qb::port
