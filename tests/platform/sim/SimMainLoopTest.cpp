// The stepped main loop and worker pool: order of posted tasks, delayed items and timers on
// the manual clock, cancellation, and the simulated thread marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/ManualClock.h"
#include "platform/sim/SimMainLoop.h"
#include "platform/sim/SimWorkerPool.h"

namespace qb::sim {
namespace {

// Drives the main loop and the worker pool by hand and checks what ran, in which order and at what
// time. Both are built on one manual clock and one set of thread marks, so time moves only when a
// test advances it. Most tests post items made by note, step the loop or the pool, then compare
// the ran list with the expected entries; the others count fires or record thread marks.
class SimLoopTest : public ::testing::Test {
protected:
    // Records "name@elapsed" so the tests see when each item ran.
    port::Task note(std::string name) {
        // The name is copied because the task runs after note has returned; the clock is read when
        // the task runs, not when it is posted.
        return [this, name] {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%.2f", clock.now() - ManualClock::start);
            ran.push_back(name + "@" + buffer);
        };
    }

    // The clock and the marks stand before the loop and the pool, whose initializers use them.
    ManualClock clock;
    SimThreads threads;
    SimMainLoop loop{clock, threads};
    SimWorkerPool workers{clock, threads};
    std::vector<std::string> ran;
};

TEST_F(SimLoopTest, ItemsRunInDueTimeThenPostingOrder) {
    loop.post(note("a"));
    loop.postAfter(0.5, note("late"));
    loop.postAfter(0.2, note("delayed"));
    auto timer = loop.schedule(0.2, true, note("tick"));
    // A negative delay counts as due now, so this item runs between a and b, in posting order.
    loop.postAfter(-1, note("negative"));
    loop.post(note("b"));

    EXPECT_EQ(loop.runUntilIdle(), 3u);
    // The four are delayed and tick at 0.2, tick again at 0.4 and late at 0.5, the end of the span
    // included.
    EXPECT_EQ(loop.advance(0.5), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a@0.00", "negative@0.00", "b@0.00", "delayed@0.20", "tick@0.20",
                                             "tick@0.40", "late@0.50"}));
    EXPECT_DOUBLE_EQ(clock.now(), ManualClock::start + 0.5);
    EXPECT_NEAR(loop.nextDueTime().value_or(0), ManualClock::start + 0.6, 1e-9);
}

TEST_F(SimLoopTest, NothingRunsUntilTheTestSteps) {
    loop.post(note("a"));
    // The returned handle is dropped here, and the timer is still expected to fire.
    loop.schedule(0.1, false, note("t"));
    // Moving the clock runs nothing by itself; both items run later, stamped 5.00, but still in
    // order of their due times 0 and 0.1.
    clock.advance(5);
    EXPECT_TRUE(ran.empty());
    loop.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"a@5.00", "t@5.00"}));
}

TEST_F(SimLoopTest, RepeatingTimerFiresAtEveryIntervalOverALongAdvance) {
    auto timer = loop.schedule(0.6, true, note("refresh"));
    loop.advance(1.8);
    EXPECT_EQ(ran, (std::vector<std::string>{"refresh@0.60", "refresh@1.20", "refresh@1.80"}));
}

TEST_F(SimLoopTest, CancelledAndInvalidatedItemsNeverRun) {
    auto cancelled = loop.postAfter(0.75, note("watchdog"));
    auto kept = loop.postAfter(0.75, note("kept"));
    // Declared before the task so the lambda can refer to the handle; schedule fills it in before
    // the first fire.
    std::shared_ptr<port::TimerHandle> self;
    self = loop.schedule(0.1, true, [&] {
        ran.push_back("self");
        self->invalidate();  // from inside its own task
    });
    auto oneShot = loop.schedule(0.2, false, note("once"));
    cancelled->cancel();
    // Only the two timers count here, not the delayed item still waiting.
    EXPECT_EQ(loop.liveTimerCount(), 2u);

    loop.advance(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "once@0.20", "kept@0.75"}));
    EXPECT_TRUE(cancelled->isCancelled());
    EXPECT_FALSE(kept->isCancelled());
    EXPECT_FALSE(oneShot->isValid());  // a one-shot timer is spent once it fired
    EXPECT_EQ(loop.liveTimerCount(), 0u);
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(SimLoopTest, TimerSkipsFireTimesAlreadyPastInsteadOfBursting) {
    int fires = 0;
    auto timer = loop.schedule(0.1, true, [&] {
        if (++fires == 1) clock.advance(0.35);  // a slow refresh
    });
    loop.advance(0.1);
    EXPECT_EQ(fires, 1);
    // The fire at 0.1 moves the clock to 0.45, so 0.2, 0.3 and 0.4 are skipped and the next fire
    // keeps to the grid at 0.5.
    EXPECT_NEAR(loop.nextDueTime().value_or(0), ManualClock::start + 0.5, 1e-9);
    loop.runUntilIdle();
    EXPECT_EQ(fires, 1);
}

TEST_F(SimLoopTest, TasksPostedWhileRunningRunInTheSamePassWhenDue) {
    loop.post([&] {
        ran.push_back("outer");
        loop.post(note("inner"));
        loop.postAfter(0.1, note("later"));
    });
    // Outer and inner count; later is due at 0.1 and the clock has not moved.
    EXPECT_EQ(loop.runUntilIdle(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner@0.00"}));
}

TEST_F(SimLoopTest, WorkersRunOnlyWhenSteppedAndAreMarkedAsWorkers) {
    std::vector<bool> onMain;
    workers.post([&] { onMain.push_back(loop.isMainThread()); });
    workers.postAfter(0.0005, note("retry"));
    workers.post([&] {
        // The inner task runs before postAndWait returns, marked as main, and the worker mark is
        // back afterwards: hence false, true, false below.
        loop.postAndWait([&] { onMain.push_back(loop.isMainThread()); });
        onMain.push_back(loop.isMainThread());
    });
    EXPECT_TRUE(loop.isMainThread());
    EXPECT_EQ(workers.readyCount(), 2u);

    EXPECT_EQ(workers.runAll(), 2u);
    EXPECT_EQ(onMain, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(workers.runNext());
    clock.advance(0.0005);
    EXPECT_TRUE(workers.runNext());
    // It ran at 0.0005, which two decimals show as 0.00.
    EXPECT_EQ(ran, (std::vector<std::string>{"retry@0.00"}));
    EXPECT_EQ(workers.pendingCount(), 0u);
}

TEST_F(SimLoopTest, ConcurrentPerformRunsInIndexOrderOrReversed) {
    std::vector<std::size_t> order;
    bool anyOnMain = false;
    auto body = [&](std::size_t i) {
        order.push_back(i);
        anyOnMain = anyOnMain || loop.isMainThread();
    };
    workers.concurrentPerform(3, body);
    workers.setReverseOrder(true);
    workers.concurrentPerform(3, body);
    // A count of zero must not call the body, or order would hold more than six entries.
    workers.concurrentPerform(0, body);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_FALSE(anyOnMain);
    EXPECT_TRUE(loop.isMainThread());
}

}  // namespace
}  // namespace qb::sim
