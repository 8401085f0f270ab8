// Stepped main loop: one ordered map of items keyed by (due time, sequence), so equal due
// times keep posting order and timers interleave with posted tasks exactly.
#include "platform/sim/SimMainLoop.h"

#include <algorithm>
#include <stdexcept>

namespace qb::sim {

namespace {
// Sums of float seconds drift by an ulp or two; an item due within this of the target
// still counts as due, so advance(1.2) fires a 0.6 s timer twice.
constexpr double epsilon = 1e-9;
constexpr std::size_t runaway = 1'000'000;
constexpr double minimumInterval = 0.0001;
}  // namespace

struct SimMainLoop::Flag : port::Cancellable, port::TimerHandle {
    bool dead = false;
    bool timer = false;
    void cancel() override { dead = true; }
    bool isCancelled() const override { return dead; }
    void invalidate() override { dead = true; }
    bool isValid() const override { return !dead; }
};

void SimMainLoop::enqueue(double due, Item item) {
    items_.emplace(Key{due, sequence_++}, std::move(item));
}

void SimMainLoop::dropDead() {
    while (!items_.empty() && items_.begin()->second.flag && items_.begin()->second.flag->dead) {
        items_.erase(items_.begin());
    }
}

void SimMainLoop::post(port::Task task) {
    enqueue(clock_.now(), Item{std::move(task), nullptr, 0});
}

std::shared_ptr<port::Cancellable> SimMainLoop::postAfter(double seconds, port::Task task) {
    auto flag = std::make_shared<Flag>();
    enqueue(clock_.now() + std::max(seconds, 0.0), Item{std::move(task), flag, 0});
    return flag;
}

void SimMainLoop::postAndWait(port::Task task) {
    SimThreads::Scope onMain(threads_, SimThread::main);
    task();
}

std::shared_ptr<port::TimerHandle> SimMainLoop::schedule(double interval, bool repeats, port::Task task) {
    auto flag = std::make_shared<Flag>();
    flag->timer = true;
    interval = std::max(interval, minimumInterval);
    enqueue(clock_.now() + interval, Item{std::move(task), flag, repeats ? interval : 0});
    return flag;
}

bool SimMainLoop::runNext() {
    dropDead();
    if (items_.empty() || items_.begin()->first.first > clock_.now() + epsilon) return false;
    auto node = items_.extract(items_.begin());
    double due = node.key().first;
    Item& item = node.mapped();
    {
        SimThreads::Scope onMain(threads_, SimThread::main);
        item.task();
    }
    if (!item.flag || !item.flag->timer) return true;
    if (item.interval <= 0) {
        item.flag->dead = true;  // a one-shot timer is spent once it fired
        return true;
    }
    if (item.flag->dead) return true;  // invalidated by its own task
    double next = due + item.interval;
    while (next <= clock_.now()) next += item.interval;  // no catch-up bursts
    enqueue(next, std::move(item));
    return true;
}

std::size_t SimMainLoop::runUntilIdle() {
    std::size_t ran = 0;
    while (runNext()) {
        if (++ran >= runaway) throw std::logic_error("SimMainLoop: tasks keep re-posting themselves");
    }
    return ran;
}

std::size_t SimMainLoop::advance(double dt) {
    double target = clock_.now() + std::max(dt, 0.0);
    std::size_t ran = 0;
    for (;;) {
        dropDead();
        if (items_.empty() || items_.begin()->first.first > target + epsilon) break;
        clock_.advanceTo(items_.begin()->first.first);
        runNext();
        if (++ran >= runaway) throw std::logic_error("SimMainLoop: tasks keep re-posting themselves");
    }
    clock_.advanceTo(target);
    return ran;
}

std::optional<double> SimMainLoop::nextDueTime() const {
    for (const auto& [key, item] : items_) {
        if (!item.flag || !item.flag->dead) return key.first;
    }
    return std::nullopt;
}

std::size_t SimMainLoop::pendingCount() const {
    return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(), [](const auto& entry) {
        return !entry.second.flag || !entry.second.flag->dead;
    }));
}

std::size_t SimMainLoop::liveTimerCount() const {
    return static_cast<std::size_t>(std::count_if(items_.begin(), items_.end(), [](const auto& entry) {
        return entry.second.flag && entry.second.flag->timer && !entry.second.flag->dead;
    }));
}

}  // namespace qb::sim
