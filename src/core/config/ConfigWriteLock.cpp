// flock on a lock file that is never removed: the lock lives exactly as long as the open
// descriptor, so a writer that is killed can never leave the file locked.
#include "core/config/ConfigWriteLock.h"

#include <unistd.h>

#include <filesystem>
#include <thread>
#include <variant>

#include "core/config/ConfigLockAttempt.h"
#include "core/config/LockWait.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

}  // namespace

std::string ConfigWriteLock::lockPath(const std::string& configPath) {
    const fs::path path(configPath);
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

QuillbayError ConfigWriteLock::keptLocked(const std::string& configPath) {
    return QuillbayError::config("Could not write " + configPath + " because another program kept it locked.");
}

ConfigWriteLock::ConfigWriteLock(const std::string& configPath, std::chrono::milliseconds wait) {
    // flock has no time-out of its own; trying again after short, growing pauses takes a lock
    // soon after it is released. The wait is counted from the last sign of progress seen here:
    // a lock that changes hands, or a holder that keeps running, is worth waiting for however
    // busy the machine is (many writers at once take turns, and this process itself may not
    // run for seconds); a holder that stands still (stopped, or stuck waiting) is given up on
    // after `wait`. Where the lock table cannot be read, `wait` counts from the start. Nothing
    // waits forever though: see LockWait.
    ConfigLockAttempt attempt(configPath, wait, LockWait::Clock::now());
    for (;;) {
        auto tried = attempt.tryAt(LockWait::Clock::now());
        if (auto* taken = std::get_if<ConfigWriteLock>(&tried)) {
            *this = std::move(*taken);
            return;
        }
        std::this_thread::sleep_for(std::get<LockWait::Clock::duration>(tried));
    }
}

ConfigWriteLock::~ConfigWriteLock() {
    // Closing the descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

ConfigWriteLock& ConfigWriteLock::operator=(ConfigWriteLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

}  // namespace qb
