// A stepped main loop on the manual clock: posted tasks, delayed items and timers run only
// when the test calls runUntilIdle() or advance(), in (due time, posting order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/ports/MainLoop.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/SimThreads.h"

namespace qb::sim {

class SimMainLoop : public port::MainLoop {
public:
    SimMainLoop(ManualClock& clock, SimThreads& threads) : clock_(clock), threads_(threads) {}

    bool isMainThread() const override { return threads_.current() == SimThread::main; }
    void post(port::Task task) override;
    std::shared_ptr<port::Cancellable> postAfter(double seconds, port::Task task) override;
    // Runs inline; from a simulated worker it runs inline marked as the main thread.
    void postAndWait(port::Task task) override;
    std::shared_ptr<port::TimerHandle> schedule(double interval, bool repeats, port::Task task) override;

    // Runs every item due now, including items they post that are due now; returns how many
    // ran. Throws std::logic_error after a million items (a task that keeps re-posting itself).
    std::size_t runUntilIdle();

    // Moves the clock forward by dt, stopping at each due time on the way to run its items;
    // ends at now + dt with everything due by then run. Returns how many ran.
    std::size_t advance(double dt);

    // Runs the first item due now; false when none is due.
    bool runNext();

    // Due time of the earliest live item, or nullopt when nothing is pending.
    std::optional<double> nextDueTime() const;
    // Live (not cancelled, not invalidated) items, timers included.
    std::size_t pendingCount() const;
    // Timers created and not invalidated (a one-shot timer that fired counts as gone).
    std::size_t liveTimerCount() const;

private:
    struct Flag;
    struct Item {
        port::Task task;
        std::shared_ptr<Flag> flag;   // cancelled / invalidated
        double interval = 0;          // > 0 for a repeating timer
    };
    using Key = std::pair<double, std::uint64_t>;

    void enqueue(double due, Item item);
    void dropDead();

    ManualClock& clock_;
    SimThreads& threads_;
    std::map<Key, Item> items_;
    std::uint64_t sequence_ = 0;
};

}  // namespace qb::sim
