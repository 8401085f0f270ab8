// The real main loop: ordering, cross-thread posts, cancellation and timer invalidation.
#include "platform/qt/QtMainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/QtClock.h"
#include "platform/qt/EventLoopWait.h"

namespace qb::qt {
namespace {

using test::drainFor;
using test::waitUntil;

// Queues work on the real main loop, then turns the event loop on the test thread and checks what
// ran, where and in what order. The test thread is the main thread, so queued tasks can run only
// while it sits in waitUntil or drainFor. waitUntil serves where something must happen, drainFor
// where something must not. Tasks share plain variables with the test body because both run on
// that one thread; values written by a worker are read after a join.
class QtMainLoopTest : public testing::Test {
protected:
    QtMainLoop loop;
};

// Zero and negative delays count as due now and keep their posting order among plain posts, giving
// a, b, c, d. The two positive delays are posted in reverse, so "late" comes last although it was
// queued first.
TEST_F(QtMainLoopTest, TasksRunByDueTimeThenPostingOrderAndNeverInline) {
    std::vector<std::string> ran;
    loop.postAfter(0.03, [&] { ran.push_back("late"); });
    loop.postAfter(0.01, [&] { ran.push_back("early"); });
    loop.post([&] { ran.push_back("a"); });
    loop.postAfter(0, [&] { ran.push_back("b"); });
    loop.postAfter(-1, [&] { ran.push_back("c"); });
    loop.post([&] { ran.push_back("d"); });
    // The event loop has not turned yet, so a task seen here would have been run inside post
    // itself.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 6; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "d", "early", "late"}));
}

TEST_F(QtMainLoopTest, PostsFromAWorkerReachTheMainThreadInOrder) {
    EXPECT_TRUE(loop.isMainThread());
    std::vector<int> order;
    bool allOnMain = true;
    bool workerSawMain = true;
    std::thread worker([&] {
        workerSawMain = loop.isMainThread();
        for (int i = 0; i < 100; ++i) {
            loop.post([&, i] {
                allOnMain = allOnMain && loop.isMainThread();
                order.push_back(i);
            });
        }
    });
    // The main thread is blocked here, so all 100 tasks are queued before the first can run, and
    // workerSawMain can be read without a race.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 100; }));
    EXPECT_FALSE(workerSawMain);
    EXPECT_TRUE(allOnMain);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

TEST_F(QtMainLoopTest, CancelledDelayedTaskNeverRunsWhicheverThreadCancels) {
    for (bool fromWorker : {false, true}) {
        SCOPED_TRACE(fromWorker ? "cancelled from a worker" : "cancelled on main");
        bool ran = false;
        auto handle = loop.postAfter(0.01, [&] { ran = true; });
        EXPECT_FALSE(handle->isCancelled());
        if (fromWorker) {
            std::thread([&] { handle->cancel(); }).join();
        } else {
            handle->cancel();
        }
        EXPECT_TRUE(handle->isCancelled());
        ASSERT_TRUE(drainFor(loop, 0.04));
        EXPECT_FALSE(ran);
    }
}

TEST_F(QtMainLoopTest, DelayedTaskPostedFromAWorkerCanBeCancelledBeforeItIsArmed) {
    bool ran = false;
    std::shared_ptr<port::Cancellable> handle;
    // The join keeps the main thread busy until postAfter has returned, so the loop cannot have
    // acted on the worker's request when cancel comes.
    std::thread([&] { handle = loop.postAfter(0.01, [&] { ran = true; }); }).join();
    handle->cancel();
    ASSERT_TRUE(drainFor(loop, 0.04));
    EXPECT_FALSE(ran);
}

TEST_F(QtMainLoopTest, CancellingAfterTheRunChangesNothing) {
    int runs = 0;
    auto handle = loop.postAfter(0, [&] { ++runs; });
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }));
    handle->cancel();
    handle->cancel();
    // isCancelled stays false when the task has already run, even though cancel was called twice.
    EXPECT_FALSE(handle->isCancelled());
    EXPECT_EQ(runs, 1);
}

TEST_F(QtMainLoopTest, PostAndWaitFromAWorkerReturnsAfterTheTaskRanOnMain) {
    std::atomic<bool> finished = false;
    bool ranOnMain = false;
    int seenAfterReturn = 0;
    int value = 0;
    std::thread worker([&] {
        loop.postAndWait([&] {
            ranOnMain = loop.isMainThread();
            value = 42;
        });
        seenAfterReturn = value;
        finished = true;
    });
    // The wait must come before the join: the worker is blocked in postAndWait until this thread
    // runs its task, so joining first would deadlock. The assertion follows the join because
    // leaving with a joinable std::thread ends the program.
    bool done = waitUntil([&] { return finished.load(); });
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(ranOnMain);
    EXPECT_EQ(seenAfterReturn, 42);
}

TEST_F(QtMainLoopTest, PostAndWaitOnMainRunsInline) {
    int value = 0;
    loop.postAndWait([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST_F(QtMainLoopTest, RepeatingTimerInvalidatedFromItsOwnTaskFiresNoMore) {
    int fires = 0;
    // Declared ahead of schedule so that the task can capture it by reference; the handle is
    // assigned before the loop turns and the first fire reads it.
    std::shared_ptr<port::TimerHandle> timer;
    timer = loop.schedule(0.002, true, [&] {
        if (++fires == 3) timer->invalidate();
    });
    EXPECT_TRUE(timer->isValid());
    ASSERT_TRUE(waitUntil([&] { return fires >= 3; }));
    // Leaves room for some 15 more intervals of 0.002 s.
    ASSERT_TRUE(drainFor(loop, 0.03));
    EXPECT_EQ(fires, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QtMainLoopTest, RepeatingTimerInvalidatedFromAWorkerFiresNoMore) {
    int fires = 0;
    auto timer = loop.schedule(0.002, true, [&] { ++fires; });
    ASSERT_TRUE(waitUntil([&] { return fires >= 2; }));
    std::thread([&] { timer->invalidate(); }).join();
    int atInvalidation = fires;  // the main thread is here, so no fire is in flight
    ASSERT_TRUE(drainFor(loop, 0.03));
    EXPECT_EQ(fires, atInvalidation);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QtMainLoopTest, OneShotTimerScheduledFromAWorkerFiresOnceOnMain) {
    int fires = 0;
    bool onMain = false;
    std::shared_ptr<port::TimerHandle> timer;
    std::thread([&] {
        timer = loop.schedule(0.002, false, [&] {
            ++fires;
            onMain = loop.isMainThread();
        });
    }).join();
    ASSERT_TRUE(waitUntil([&] { return fires == 1; }));
    ASSERT_TRUE(drainFor(loop, 0.02));
    EXPECT_EQ(fires, 1);
    EXPECT_TRUE(onMain);
    // A one-shot timer becomes invalid by firing, with no call to invalidate.
    EXPECT_FALSE(timer->isValid());
}

TEST_F(QtMainLoopTest, HandlesOutliveTheirLoopAndItsPendingWorkIsDropped) {
    bool ran = false;
    std::shared_ptr<port::Cancellable> delayed;
    std::shared_ptr<port::TimerHandle> timer;
    {
        QtMainLoop doomed;
        doomed.post([&] { ran = true; });
        delayed = doomed.postAfter(0.005, [&] { ran = true; });
        timer = doomed.schedule(0.002, true, [&] { ran = true; });
    }
    // Turns events on the same thread after doomed is gone, so leftover work would show up in ran.
    ASSERT_TRUE(drainFor(loop, 0.03));
    delayed->cancel();
    timer->invalidate();
    EXPECT_FALSE(ran);
}

TEST(QtClockTest, NeverZeroAndNeverGoesBack) {
    QtClock clock;
    double first = clock.now();
    double second = clock.now();
    EXPECT_GT(first, 0);
    // Two quick reads may give the same time, so equality is allowed.
    EXPECT_GE(second, first);
}

}  // namespace
}  // namespace qb::qt
