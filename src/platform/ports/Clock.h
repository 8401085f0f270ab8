// Monotonic time in seconds. Only differences are meaningful; a backend never returns 0,
// so 0 can stand for "never" in deadlines.
#pragma once

namespace qb::port {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

}  // namespace qb::port
