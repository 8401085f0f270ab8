// A worker pool that asks for an X11 pump after each task: a worker waiting for a reply may
// read events off the socket into the client's queue, where no socket notifier sees them.
#pragma once

#include <functional>
#include <memory>

#include "platform/ports/WorkerPool.h"

namespace qb::linux_desktop {

class PumpedWorkerPool : public port::WorkerPool {
public:
    // `inner` must outlive this pool. `afterTask` is called on the worker after each task and
    // after each concurrentPerform; it must be thread-safe and must not throw.
    PumpedWorkerPool(port::WorkerPool& inner, std::function<void()> afterTask)
        : inner_(inner), afterTask_(std::make_shared<std::function<void()>>(std::move(afterTask))) {}

    void post(port::Task task) override;
    void postAfter(double seconds, port::Task task) override;
    void concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) override;

private:
    port::Task wrap(port::Task task) const;

    port::WorkerPool& inner_;
    std::shared_ptr<std::function<void()>> afterTask_;
};

}  // namespace qb::linux_desktop
