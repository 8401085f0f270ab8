// flock on a lock file that is never removed: the lock lives exactly as long as the open
// descriptor, so a writer that is killed can never leave the file locked.
#include "core/config/ConfigWriteLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "core/base/QuillbayError.h"
#include "core/config/LockHolder.h"
#include "core/config/LockWait.h"

namespace qb {

namespace {

namespace fs = std::filesystem;
using Clock = LockWait::Clock;

QuillbayError unwritable(const std::string& path) { return QuillbayError::config("Could not write " + path + "."); }

}  // namespace

std::string ConfigWriteLock::lockPath(const std::string& configPath) {
    const fs::path path(configPath);
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

ConfigWriteLock::ConfigWriteLock(const std::string& configPath, std::chrono::milliseconds wait) {
    const std::string lock = lockPath(configPath);
    std::error_code ignored;
    const fs::path folder = fs::path(lock).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ignored);

    // O_NOFOLLOW: a link planted at the lock's name must not make us create or lock
    // another file.
    do {
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw unwritable(configPath);

    // flock has no time-out of its own; trying again after short, growing pauses takes a lock
    // soon after it is released. The wait is counted from the last sign of progress seen here:
    // a lock that changes hands, or a holder that keeps running, is worth waiting for however
    // busy the machine is (many writers at once take turns, and this process itself may not
    // run for seconds); a holder that stands still (stopped, or stuck waiting) is given up on
    // after `wait`. Where the lock table cannot be read, `wait` counts from the start. Nothing
    // waits forever though: see LockWait.
    LockWait waiting(Clock::now(), wait);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) {
            ::close(fd_);
            fd_ = -1;
            throw unwritable(configPath);
        }
        const std::optional<Clock::duration> pause = waiting.pauseAfter(LockHolder::of(fd_), Clock::now());
        if (!pause) {
            ::close(fd_);
            fd_ = -1;
            throw QuillbayError::config("Could not write " + configPath + " because another program kept it locked.");
        }
        std::this_thread::sleep_for(*pause);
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
