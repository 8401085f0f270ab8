// The real program's main loop: the GUI thread's Qt event queue and precise Qt timers.
// Workers hand work to the main thread through it; the engine's timers run on it.
#pragma once

#include <memory>
#include <thread>

#include "platform/ports/MainLoop.h"

class QObject;

namespace qb::qt {

class QtMainLoop : public port::MainLoop {
public:
    // Create it on the thread that owns the QCoreApplication (which must exist); throws
    // std::logic_error otherwise. Destroy it on that thread, after every thread that posts to
    // it has stopped: pending tasks and timers are dropped with it. Handles it gave out stay
    // safe to use afterwards (they do nothing).
    QtMainLoop();
    ~QtMainLoop() override;

    QtMainLoop(const QtMainLoop&) = delete;
    QtMainLoop& operator=(const QtMainLoop&) = delete;

    bool isMainThread() const override;

    // Queued behind every event already posted; tasks posted from one thread run in posting
    // order. Thread-safe.
    void post(port::Task task) override;

    // A precise single-shot timer (millisecond resolution, never early). A delay <= 0 is a
    // plain post, so it keeps posting order with post(). The handle may be cancelled from any
    // thread: cancelled on the main thread the task never runs; cancelled elsewhere it never
    // starts afterwards. isCancelled() is true only when a cancel came before the run.
    std::shared_ptr<port::Cancellable> postAfter(double seconds, port::Task task) override;

    // Inline on the main thread; from another thread it blocks until the main thread ran the
    // task (behind what was posted before it). The main loop must be running, or the caller
    // waits forever.
    void postAndWait(port::Task task) override;

    // A precise timer firing every `interval` seconds (at least 1 ms); a repeating one of a
    // second or more is coarse (within 5 %), so it wakes the loop together with others. A
    // repeating timer that falls behind skips the missed fires and goes on one interval after
    // the late one. The handle may be invalidated from any thread, including from inside the
    // task: no task starts after invalidate() returns. isValid() turns false once a one-shot
    // timer fired.
    std::shared_ptr<port::TimerHandle> schedule(double interval, bool repeats, port::Task task) override;

private:
    struct Scheduled;
    void arm(const std::shared_ptr<Scheduled>& item, int milliseconds, bool repeats, port::Task task);
    void armFromAnyThread(std::shared_ptr<Scheduled> item, int milliseconds, bool repeats, port::Task task);

    std::thread::id mainId_;
    std::unique_ptr<QObject> context_;  // lives on the main thread; queued calls target it
};

}  // namespace qb::qt
