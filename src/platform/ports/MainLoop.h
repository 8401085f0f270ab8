// The GUI thread's queue and timers. Everything the engine does on "the main thread" goes
// through here; tasks run in (due time, posting order).
#pragma once

#include <memory>

#include "platform/ports/Task.h"

namespace qb::port {

class MainLoop {
public:
    virtual ~MainLoop() = default;

    virtual bool isMainThread() const = 0;

    // Runs the task on a later turn of the loop, never inline; from any thread.
    virtual void post(Task task) = 0;

    // Runs the task once, `seconds` from now (negative counts as 0), unless cancelled first.
    virtual std::shared_ptr<Cancellable> postAfter(double seconds, Task task) = 0;

    // Runs the task on the main thread and returns after it ran; inline when already there.
    virtual void postAndWait(Task task) = 0;

    // First fires `interval` seconds from now; a repeating timer then every `interval`,
    // skipping fire times already past (no catch-up bursts).
    virtual std::shared_ptr<TimerHandle> schedule(double interval, bool repeats, Task task) = 0;
};

}  // namespace qb::port
