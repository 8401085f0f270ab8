// The hook runs once per batch for concurrentPerform: one pump request covers every index.
#include "platform/linux/PumpedWorkerPool.h"

namespace qb::linux_desktop {

port::Task PumpedWorkerPool::wrap(port::Task task) const {
    return [task = std::move(task), after = afterTask_] {
        task();
        (*after)();
    };
}

void PumpedWorkerPool::post(port::Task task) { inner_.post(wrap(std::move(task))); }

void PumpedWorkerPool::postAfter(double seconds, port::Task task) { inner_.postAfter(seconds, wrap(std::move(task))); }

void PumpedWorkerPool::concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) {
    inner_.concurrentPerform(n, body);
    (*afterTask_)();
}

}  // namespace qb::linux_desktop
