// A stepped worker pool: posted tasks wait until the test runs them (runNext/runAll), each
// marked as running on a worker; delayed tasks become ready on the manual clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/ports/WorkerPool.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimThreads.h"

namespace qb::sim {

class SimWorkerPool : public port::WorkerPool {
public:
    SimWorkerPool(ManualClock& clock, SimThreads& threads) : clock_(clock), threads_(threads) {}

    void post(port::Task task) override;
    void postAfter(double seconds, port::Task task) override;
    // Runs inline on the calling thread in index order, or reversed (setReverseOrder) to
    // catch code that assumes an order; marked as a worker.
    void concurrentPerform(std::size_t n, const std::function<void(std::size_t)>& body) override;

    void setReverseOrder(bool reversed) { reversed_ = reversed; }

    // Runs the first ready task in (due time, posting order); false when none is ready.
    bool runNext();
    // Runs ready tasks, including those they post, until none is ready; returns how many ran.
    std::size_t runAll();

    std::size_t pendingCount() const { return tasks_.size(); }
    std::size_t readyCount() const;
    std::optional<double> nextDueTime() const;

private:
    using Key = std::pair<double, std::uint64_t>;
    ManualClock& clock_;
    SimThreads& threads_;
    std::map<Key, port::Task> tasks_;
    std::uint64_t sequence_ = 0;
    bool reversed_ = false;
};

}  // namespace qb::sim
