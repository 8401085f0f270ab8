// Which processes hold whole-file locks (flock), as the system lists them in /proc/locks: the
// way to learn which process runs a web app, whose host holds the lock of its data folder, and
// who holds config.toml's write lock while a writer waits for it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace qb::FileLocks {

// One lock held (a process waiting for one is not listed): the holder and the file, by the
// device's major and minor numbers and the inode number.
struct Held {
    pid_t pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    friend bool operator==(const Held&, const Held&) = default;
};

// The flock locks held in a text in the form of /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 9003 fe:00:10953137 0 EOF"); lines of other kinds of lock, of
// waiters ("1: -> FLOCK ...") and lines that do not read are passed over.
std::vector<Held> parse(std::string_view text);

// parse() of /proc/locks as it is now; empty when it cannot be read.
std::vector<Held> current();

// The processes among `held` that hold a lock on the file `file` (as stat() or fstat() gave it),
// each once, in the order listed: those listed with its device and inode numbers; when none is,
// those listed with its inode number alone, since some file systems list another device than
// they give the file (a btrfs subvolume: the whole file system's).
std::vector<pid_t> holdersOf(const struct stat& file, const std::vector<Held>& held);

// holdersOf() among the locks held now.
std::vector<pid_t> holdersOf(const struct stat& file);

}  // namespace qb::FileLocks
