// The write lock of config.toml: every program that changes the file (the tool in direct mode,
// the app when it saves) holds it from reading the text to replacing the file, so two writers
// never both start from the same old text and one of their edits is never silently lost.
#pragma once

#include <chrono>
#include <string>

#include "core/base/QuillbayError.h"

namespace qb {

class ConfigWriteLock {
public:
    // How long a writer waits for the lock to change hands, or for its holder to run, before
    // it gives up; twelve times as long in all at most.
    static constexpr std::chrono::milliseconds defaultWait{5000};

    // Takes the lock of the configuration file at `configPath`, waiting as long as it sees
    // progress and `wait` past the last sign of it, but no longer than 12 times `wait` in all
    // (LockWait):
    //  - an advisory lock (flock) on the file ".<name>.lock" in the same folder as the path as
    //    given (beside a symbolic link, not beside the file it points to);
    //  - the folder is created when missing; the lock file is created with mode 0600 and is
    //    never deleted (deleting it would let two writers lock two different files);
    //  - the lock is released when the object goes (or its process ends, even by a kill).
    // Throws QuillbayError::config (exit status 2):
    //  - "Could not write <path> because another program kept it locked." when `wait` passed
    //    with no progress: the same holder all along, and not running (stopped, or waiting
    //    itself); a lock that changes hands or a holder that runs restarts the wait, until
    //    12 times `wait` have passed;
    //  - "Could not write <path>." when the folder or the lock file cannot be made or opened.
    // Blocks the calling thread while it waits (ConfigLockAttempt waits a try at a time). Locks
    // are per object: a second lock of the same file in the same process waits for the first
    // like any other writer.
    explicit ConfigWriteLock(const std::string& configPath, std::chrono::milliseconds wait = defaultWait);
    ~ConfigWriteLock();

    ConfigWriteLock(ConfigWriteLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ConfigWriteLock& operator=(ConfigWriteLock&& other) noexcept;
    ConfigWriteLock(const ConfigWriteLock&) = delete;
    ConfigWriteLock& operator=(const ConfigWriteLock&) = delete;

    // What a writer that gave up on the lock of `configPath` says: "Could not write <path>
    // because another program kept it locked." (config, exit status 2).
    static QuillbayError keptLocked(const std::string& configPath);

    // The lock file of the configuration file at `configPath`.
    static std::string lockPath(const std::string& configPath);

private:
    friend class ConfigLockAttempt;
    // Holds the lock already taken on `fd`.
    explicit ConfigWriteLock(int fd) noexcept : fd_(fd) {}

    int fd_ = -1;
};

}  // namespace qb
