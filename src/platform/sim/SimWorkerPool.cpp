// Stepped worker pool: nothing runs in parallel, so a test decides exactly when each worker
// step happens relative to the main loop.
#include "platform/sim/SimWorkerPool.h"

#include <algorithm>
#include <stdexcept>

namespace qb::sim {

namespace {
// Queues tasks by due time, then by posting order, and runs them on the caller's thread when
// runNext() or runAll() asks. Due times are read off the manual clock, so a delayed task waits
// until the clock has moved far enough.
constexpr double epsilon = 1e-9;
constexpr std::size_t runaway = 1'000'000;
}  // namespace

void SimWorkerPool::post(port::Task task) {
    tasks_.emplace(Key{clock_.now(), sequence_++}, std::move(task));
}

void SimWorkerPool::postAfter(double seconds, port::Task task) {
    tasks_.emplace(Key{clock_.now() + std::max(seconds, 0.0), sequence_++}, std::move(task));
}

void SimWorkerPool::concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) {
    SimThreads::Scope onWorker(threads_, SimThread::worker);
    // Reversed, n = 3 runs 2, 1, 0, which shows up bodies that depend on order.
    for (std::size_t i = 0; i < n; ++i) body(reversed_ ? n - 1 - i : i);
}

bool SimWorkerPool::runNext() {
    // The tolerance absorbs rounding: a task due at 0.1 + 0.2 still runs at 0.3.
    if (tasks_.empty() || tasks_.begin()->first.first > clock_.now() + epsilon) return false;
    // Taken out before it runs, so the task may post others.
    auto node = tasks_.extract(tasks_.begin());
    SimThreads::Scope onWorker(threads_, SimThread::worker);
    node.mapped()();
    return true;
}

std::size_t SimWorkerPool::runAll() {
    std::size_t ran = 0;
    while (runNext()) {
        // A task that re-posts itself without delay would otherwise loop forever.
        if (++ran >= runaway) throw std::logic_error("SimWorkerPool: tasks keep re-posting themselves");
    }
    return ran;
}

std::size_t SimWorkerPool::readyCount() const {
    double now = clock_.now();
    return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(), [now](const auto& entry) {
        return entry.first.first <= now + epsilon;
    }));
}

std::optional<double> SimWorkerPool::nextDueTime() const {
    if (tasks_.empty()) return std::nullopt;
    return tasks_.begin()->first.first;
}

}  // namespace qb::sim
