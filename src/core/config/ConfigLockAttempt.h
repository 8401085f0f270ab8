// A wait for config.toml's write lock made one try at a time: each try takes the lock, or says
// how long to pause before the next one, or that the wait is over (LockWait's rule). A caller
// that must never block (the tray app's main thread) spaces its tries on timers; the blocking
// ConfigWriteLock is a loop of tries with sleeps between.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "core/config/ConfigWriteLock.h"
#include "core/config/LockWait.h"

namespace qb {

class ConfigLockAttempt {
public:
    using Clock = LockWait::Clock;

    // Opens (and creates, with its folder) the lock file of `configPath` as ConfigWriteLock
    // does; the wait counts from `start`, with `wait` as ConfigWriteLock's. Throws
    // QuillbayError::config "Could not write <path>." when the lock file cannot be made or opened.
    ConfigLockAttempt(std::string configPath, std::chrono::milliseconds wait, Clock::time_point start);
    ~ConfigLockAttempt();

    ConfigLockAttempt(const ConfigLockAttempt&) = delete;
    ConfigLockAttempt& operator=(const ConfigLockAttempt&) = delete;

    // One try at `now`, never blocking: the lock when it was free (the attempt is used up), else
    // the pause before the next try. Throws QuillbayError::config "Could not write <path>
    // because another program kept it locked." when the wait is over (LockWait), and "Could not
    // write <path>." when the lock cannot be taken at all; the attempt is used up then too.
    std::variant<ConfigWriteLock, Clock::duration> tryAt(Clock::time_point now);

    // The lock when it is free now; nothing when another holds it. Throws as the constructor.
    static std::optional<ConfigWriteLock> tryNow(const std::string& configPath);

private:
    // Whether the lock was free and is now taken; throws "Could not write <path>." when it
    // cannot be taken at all.
    bool taken();
    void close();

    std::string path_;
    int fd_ = -1;
    LockWait waiting_;
};

}  // namespace qb
