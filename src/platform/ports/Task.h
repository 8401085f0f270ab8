// Work handed to a queue, and the handles that let a caller take scheduled work back.
#pragma once

#include <functional>

namespace qb::port {

using Task = std::function<void()>;

// A delayed item that has not run yet can be cancelled; cancelling after it ran, or twice,
// does nothing.
class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
};

// A timer keeps firing (repeating) or fires once until invalidated. Invalidating from inside
// its own task stops any later firing.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

}  // namespace qb::port
