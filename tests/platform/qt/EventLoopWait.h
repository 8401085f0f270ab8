// Waiting in tests: runs the Qt event loop until a condition holds or a time-out passes,
// never sleeping.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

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

}  // namespace qb::qt::test
