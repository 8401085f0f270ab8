// Waiting in tests: runs the Qt event loop until a condition holds or a time-out passes,
// never sleeping.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ports/MainLoop.h"

namespace qb::qt::test {

// Spins the calling thread's event loop until `done()` is true; false after `timeoutMs`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Runs the loop until a task posted `seconds` ahead has run, so everything due before it has
// run too. The task keeps its own mark: when the wait gives up first, it may still run later
// without writing into this call's finished frame.
inline testing::AssertionResult drainFor(port::MainLoop& mainLoop, double seconds) {
    const auto reached = std::make_shared<bool>(false);
    mainLoop.postAfter(seconds, [reached] { *reached = true; });
    if (waitUntil([&] { return *reached; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the loop never ran a task posted " << seconds << " s ahead";
}

}  // namespace qb::qt::test
