// The real worker pool: tasks leave the main thread, delayed tasks wait on the main loop,
// concurrentPerform covers every index and never deadlocks from a worker.
#include "platform/qt/QtWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/qt/EventLoopWait.h"
#include "platform/qt/QtMainLoop.h"

namespace qb::qt {
namespace {

using test::drainFor;
using test::waitUntil;

class QtWorkerPoolTest : public testing::Test {
protected:
    QtMainLoop loop;
};

TEST_F(QtWorkerPoolTest, PostedAndDelayedTasksRunOnWorkers) {
    std::atomic<int> done = 0;
    std::atomic<bool> anyOnMain = false;
    auto task = [&] {
        if (loop.isMainThread()) anyOnMain = true;
        ++done;
    };
    // Made after what its tasks write: a wait that gives up leaves the pool to end them first.
    QtWorkerPool pool(loop, 2);
    pool.post(task);
    pool.postAfter(0.005, task);
    pool.postAfter(-1, task);
    ASSERT_TRUE(waitUntil([&] { return done.load() == 3; }));
    EXPECT_FALSE(anyOnMain.load());
}

TEST_F(QtWorkerPoolTest, DelayedTaskIsDroppedWhenThePoolGoesFirst) {
    std::atomic<bool> ran = false;
    {
        QtWorkerPool pool(loop, 2);
        pool.postAfter(0.005, [&] { ran = true; });
    }
    ASSERT_TRUE(drainFor(loop, 0.03));
    EXPECT_FALSE(ran.load());
}

TEST_F(QtWorkerPoolTest, ConcurrentPerformCallsEveryIndexExactlyOnce) {
    QtWorkerPool pool(loop, 4);
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{1000}}) {
        SCOPED_TRACE(n);
        std::vector<std::atomic<int>> calls(n);
        pool.concurrentPerform(n, [&](std::size_t i) { ++calls[i]; });
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(calls[i].load(), 1) << "index " << i;
    }
}

TEST_F(QtWorkerPoolTest, ConcurrentPerformFromBusyWorkersCompletes) {
    std::atomic<int> finished = 0;
    std::atomic<int> total = 0;
    QtWorkerPool pool(loop, 2);  // after what its tasks write, as above
    for (int k = 0; k < 2; ++k) {
        pool.post([&] {
            pool.concurrentPerform(50, [&](std::size_t) { ++total; });
            ++finished;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return finished.load() == 2; }));
    EXPECT_EQ(total.load(), 100);
}

TEST_F(QtWorkerPoolTest, ConcurrentPerformRethrowsAfterTheOtherIndicesRan) {
    QtWorkerPool pool(loop, 4);
    std::atomic<int> calls = 0;
    EXPECT_THROW(pool.concurrentPerform(64,
                                        [&](std::size_t i) {
                                            ++calls;
                                            if (i == 7) throw std::runtime_error("index 7");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(calls.load(), 64);
}

}  // namespace
}  // namespace qb::qt
