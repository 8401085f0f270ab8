// The descriptor watch: readable data reaches the function on the watching thread; a paused
// watch calls nothing until resumed.
#include "platform/qt/QtFdWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "platform/qt/EventLoopWait.h"
#include "platform/qt/QtMainLoop.h"

namespace qb::qt {
namespace {

using test::drainFor;
using test::waitUntil;

// Uses a pipe as the watched descriptor: tests write to fds[1], and the watch on fds[0] calls
// drain(), which collects the bytes in received. The calls come from the event loop, so a test has
// to run it through waitUntil() or drainFor() to see them.
class QtFdWatchTest : public testing::Test {
protected:
    QtFdWatchTest() {
        EXPECT_EQ(::pipe(fds), 0);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    ~QtFdWatchTest() override {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    // Reads everything waiting, the way a dispatchPending() drains its queue.
    void drain() {
        char buffer[64];
        // The read end is non-blocking, so the loop ends with -1 on an empty pipe instead of
        // hanging.
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
    }

    void write(const char* text) { ASSERT_EQ(::write(fds[1], text, 1), 1); }

    int fds[2] = {-1, -1};
    std::string received;
    QtMainLoop loop;
};

TEST_F(QtFdWatchTest, ReadableDescriptorCallsTheFunctionOnItsThread) {
    bool onMain = false;
    QtFdWatch watch(fds[0], [&] {
        onMain = loop.isMainThread();
        drain();
    });
    EXPECT_EQ(watch.fd(), fds[0]);
    // Writing from another thread shows that the callback's thread doesn't depend on the writer's.
    std::thread([&] { write("a"); }).join();
    ASSERT_TRUE(waitUntil([&] { return received == "a"; }));
    EXPECT_TRUE(onMain);
    write("b");
    // A second byte shows that the watch goes on after its first call.
    ASSERT_TRUE(waitUntil([&] { return received == "ab"; }));
}

TEST_F(QtFdWatchTest, PausedWatchCallsNothingUntilResumed) {
    QtFdWatch watch(fds[0], [&] { drain(); });
    watch.setEnabled(false);
    EXPECT_FALSE(watch.isEnabled());
    write("x");
    ASSERT_TRUE(drainFor(loop, 0.02));
    EXPECT_EQ(received, "");
    watch.setEnabled(true);
    // The byte stayed in the pipe during the pause, so resuming reports it without a new write.
    ASSERT_TRUE(waitUntil([&] { return received == "x"; }));
}

}  // namespace
}  // namespace qb::qt
