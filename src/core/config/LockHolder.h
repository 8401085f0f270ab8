// Who holds the flock of an open file, and how far that holder has got: what a writer waiting
// for config.toml's lock watches, so it keeps waiting while the lock changes hands or its holder
// keeps running, and gives up only on a holder that stands still.
#pragma once

#include <cstdint>

namespace qb {

struct LockHolder {
    int pid = 0;                    // 0: none listed, or the lock table could not be read
    std::uint64_t cpuTicks = 0;     // the holder's user + system time so far (0 for this process)

    bool operator==(const LockHolder&) const = default;

    // The holder of the flock on the file open at `fd`, read from /proc/locks and the holder's
    // /proc/<pid>/stat. This process's own time is never counted: a lock held by another
    // object of this process makes no progress while its thread waits here.
    static LockHolder of(int fd);
};

}  // namespace qb
