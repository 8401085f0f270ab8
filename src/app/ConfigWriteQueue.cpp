// The queue lives on the main thread; a worker touches only the attempt its chain of tries
// owns, and hands the lock (or why there is none) back through the main loop. A chain stops
// when nothing waits any more: its `live` flag is the one thing both sides share.
#include "app/ConfigWriteQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>
#include <variant>

#include "core/base/QuillbayError.h"
#include "core/config/ConfigLockAttempt.h"
#include "core/config/ConfigWriteLock.h"

namespace qb {

namespace {

using AttemptClock = ConfigLockAttempt::Clock;

// The clock port's seconds on the attempt's time line (only differences count).
AttemptClock::time_point onAttemptClock(double seconds) {
    const std::chrono::duration<double> since(seconds);
    return AttemptClock::time_point(std::chrono::duration_cast<AttemptClock::duration>(since));
}

// What a worker's try came to: the lock, or the sentence that ends the wait.
struct Outcome {
    std::shared_ptr<ConfigWriteLock> lock;
    std::string failure;
};

}  // namespace

struct ConfigWriteQueue::State {
    State(port::MainLoop& loop, port::WorkerPool& pool, port::Clock& time, std::string configPath)
        : mainLoop(loop), workers(pool), clock(time), path(std::move(configPath)) {}

    struct Waiting {
        std::uint64_t id = 0;
        Edit edit;
        Refusal refused;
        std::shared_ptr<port::Cancellable> deadline;
    };

    // Runs `edit` now with the lock held, and whatever it asks for meanwhile with it.
    void runHolding(const Edit& edit) {
        holding = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{holding};
        edit();
    }

    // Main thread: stops the chain of tries, if one runs.
    void stopTrying() {
        if (live) live->store(false);
        live.reset();
    }

    std::deque<Waiting> takeAll() {
        std::deque<Waiting> all = std::move(queue);
        queue.clear();
        stopTrying();
        for (Waiting& waiting : all) {
            if (waiting.deadline) waiting.deadline->cancel();
        }
        return all;
    }

    // Main thread: the lock a worker took runs every edit waiting, or the wait's end refuses them.
    void settle(Outcome outcome) {
        if (!outcome.lock) {
            for (Waiting& waiting : takeAll()) waiting.refused(outcome.failure);
            return;
        }
        stopTrying();
        // Edits queued while these run (an edit that asks for another) run with the same lock.
        while (!queue.empty()) {
            Waiting next = std::move(queue.front());
            queue.pop_front();
            if (next.deadline) next.deadline->cancel();
            runHolding(next.edit);
        }
    }

    // A worker's try; another follows after the pause the attempt asks for, until the lock is
    // had, the wait is over or nobody waits any more.
    static void tryFor(std::weak_ptr<State> weak, port::MainLoop& mainLoop, port::WorkerPool& workers,
                       port::Clock& clock, std::shared_ptr<ConfigLockAttempt> attempt,
                       std::shared_ptr<std::atomic<bool>> live) {
        if (!live->load()) return;
        Outcome outcome;
        try {
            auto tried = attempt->tryAt(onAttemptClock(clock.now()));
            if (auto* pause = std::get_if<AttemptClock::duration>(&tried)) {
                const double seconds = std::chrono::duration<double>(*pause).count();
                workers.postAfter(seconds, [weak = std::move(weak), &mainLoop, &workers, &clock, attempt, live] {
                    tryFor(weak, mainLoop, workers, clock, attempt, live);
                });
                return;
            }
            outcome.lock = std::make_shared<ConfigWriteLock>(std::move(std::get<ConfigWriteLock>(tried)));
        } catch (const QuillbayError& error) {
            outcome.failure = error.message;
        }
        mainLoop.post([weak = std::move(weak), live = std::move(live), outcome = std::move(outcome)]() mutable {
            auto state = weak.lock();
            // Nobody waits any more (the queue is gone, or every edit's deadline came): the
            // lock, if taken, goes with this task.
            if (!state || state->live != live) return;
            state->settle(std::move(outcome));
        });
    }

    port::MainLoop& mainLoop;
    port::WorkerPool& workers;
    port::Clock& clock;
    const std::string path;
    std::deque<Waiting> queue;
    std::uint64_t nextId = 1;
    bool holding = false;
    // The chain of tries under way; false once nothing waits for it.
    std::shared_ptr<std::atomic<bool>> live;
};

ConfigWriteQueue::ConfigWriteQueue(port::MainLoop& mainLoop, port::WorkerPool& workers, port::Clock& clock,
                                   std::string configPath)
    : state_(std::make_shared<State>(mainLoop, workers, clock, std::move(configPath))) {}

ConfigWriteQueue::~ConfigWriteQueue() { (void)state_->takeAll(); }

bool ConfigWriteQueue::holding() const { return state_->holding; }

std::size_t ConfigWriteQueue::waiting() const { return state_->queue.size(); }

void ConfigWriteQueue::run(Edit edit, Refusal refused, std::optional<double> deadline) {
    // Kept while an edit runs here, whatever the edit does to the queue's owner.
    const std::shared_ptr<State> keep = state_;
    State& state = *keep;
    if (state.holding) return edit();
    if (state.queue.empty()) {
        // The usual case costs no turn of the loop: a free lock is taken here, without waiting.
        std::optional<ConfigWriteLock> lock;
        try {
            lock = ConfigLockAttempt::tryNow(state.path);
        } catch (const QuillbayError& error) {
            return refused(error.message);
        }
        if (lock) return state.runHolding(edit);
    }

    const std::uint64_t id = state.nextId++;
    State::Waiting& waiting = state.queue.emplace_back(State::Waiting{id, std::move(edit), std::move(refused), {}});
    if (deadline) {
        const double left = *deadline - state.clock.now();
        waiting.deadline = state.mainLoop.postAfter(left, [weak = std::weak_ptr<State>(keep), id] {
            auto alive = weak.lock();
            if (!alive) return;
            auto& queue = alive->queue;
            for (auto at = queue.begin(); at != queue.end(); ++at) {
                if (at->id != id) continue;
                const Refusal told = std::move(at->refused);
                queue.erase(at);
                if (queue.empty()) alive->stopTrying();
                told(ConfigWriteLock::keptLocked(alive->path).message);
                return;
            }
        });
    }
    if (state.live) return;

    std::shared_ptr<ConfigLockAttempt> attempt;
    try {
        attempt = std::make_shared<ConfigLockAttempt>(state.path, ConfigWriteLock::defaultWait,
                                                      onAttemptClock(state.clock.now()));
    } catch (const QuillbayError& error) {
        for (State::Waiting& failed : state.takeAll()) failed.refused(error.message);
        return;
    }
    state.live = std::make_shared<std::atomic<bool>>(true);
    state.workers.post([weak = std::weak_ptr<State>(keep), &mainLoop = state.mainLoop, &workers = state.workers,
                        &clock = state.clock, attempt, live = state.live] {
        State::tryFor(weak, mainLoop, workers, clock, attempt, live);
    });
}

}  // namespace qb
