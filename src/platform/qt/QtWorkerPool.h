// The real program's background workers: a QThreadPool of its own. Delayed work waits on a
// main-loop timer, never on a sleeping worker.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/ports/MainLoop.h"
#include "platform/ports/WorkerPool.h"

class QThreadPool;

namespace qb::qt {

class QtWorkerPool : public port::WorkerPool {
public:
    // `threads` workers (0: one per core, at least two). The main loop carries postAfter's
    // timers and must outlive the pool.
    explicit QtWorkerPool(port::MainLoop& mainLoop, int threads = 0);
    // Waits for every posted task to finish; delayed tasks not yet due are dropped. Destroy
    // it where no running task waits for the destroying thread (postAndWait on main).
    ~QtWorkerPool() override;

    QtWorkerPool(const QtWorkerPool&) = delete;
    QtWorkerPool& operator=(const QtWorkerPool&) = delete;

    // Thread-safe. Tasks must not throw.
    void post(port::Task task) override;
    // After `seconds` (<= 0: now) the task is posted to a worker. Thread-safe.
    void postAfter(double seconds, port::Task task) override;

    // Runs the indices on the workers and on the calling thread, returning when all calls
    // returned. Safe to call from a worker of this pool (the caller works instead of waiting
    // for a free worker). When calls throw, the rest still run and the first exception is
    // rethrown here.
    void concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) override;

    int threadCount() const;

private:
    struct Gate;
    struct Batch;

    port::MainLoop& mainLoop_;
    std::unique_ptr<QThreadPool> pool_;
    std::shared_ptr<Gate> gate_;  // lets late timers find out the pool is gone
};

}  // namespace qb::qt
