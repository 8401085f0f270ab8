// See ConfigLockAttempt.h. The descriptor the lock is taken on passes to the ConfigWriteLock a
// try hands out; the lock then lives exactly as long as that object.
#include "core/config/ConfigLockAttempt.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/base/QuillbayError.h"
#include "core/config/LockHolder.h"

namespace qb {

namespace {

namespace fs = std::filesystem;

QuillbayError unwritable(const std::string& path) { return QuillbayError::config("Could not write " + path + "."); }

}  // namespace

ConfigLockAttempt::ConfigLockAttempt(std::string configPath, std::chrono::milliseconds wait, Clock::time_point start)
    : path_(std::move(configPath)), waiting_(start, wait) {
    const std::string lock = ConfigWriteLock::lockPath(path_);
    std::error_code ignored;
    const fs::path folder = fs::path(lock).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ignored);

    // O_NOFOLLOW: a link planted at the lock's name must not make us create or lock
    // another file.
    do {
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw unwritable(path_);
}

ConfigLockAttempt::~ConfigLockAttempt() { close(); }

void ConfigLockAttempt::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::variant<ConfigWriteLock, ConfigLockAttempt::Clock::duration> ConfigLockAttempt::tryAt(Clock::time_point now) {
    if (taken()) return ConfigWriteLock(std::exchange(fd_, -1));
    const std::optional<Clock::duration> pause = waiting_.pauseAfter(LockHolder::of(fd_), now);
    if (!pause) {
        close();
        throw ConfigWriteLock::keptLocked(path_);
    }
    return *pause;
}

bool ConfigLockAttempt::taken() {
    if (fd_ < 0) throw unwritable(path_);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EWOULDBLOCK) return false;
        if (errno != EINTR) {
            close();
            throw unwritable(path_);
        }
    }
}

std::optional<ConfigWriteLock> ConfigLockAttempt::tryNow(const std::string& configPath) {
    ConfigLockAttempt attempt(configPath, std::chrono::milliseconds(0), Clock::now());
    if (attempt.taken()) return ConfigWriteLock(std::exchange(attempt.fd_, -1));
    return std::nullopt;
}

}  // namespace qb
