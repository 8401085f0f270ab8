// Background workers (the motion writers). Tasks may run in parallel with each other and
// with the main thread; callers guard shared state themselves.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/ports/Task.h"

namespace qb::port {

class WorkerPool {
public:
    virtual ~WorkerPool() = default;

    virtual void post(Task task) = 0;

    // Runs the task on a worker `seconds` from now; used instead of sleeping on a worker.
    virtual void postAfter(double seconds, Task task) = 0;

    // Calls body(0) .. body(n-1), possibly in parallel and in any order, and returns when all
    // calls have returned.
    virtual void concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) = 0;
};

}  // namespace qb::port
