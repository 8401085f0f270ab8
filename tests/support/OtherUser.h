// A second local user for tests of what another user can do to ours: made with useradd when
// the tests run as root (as CI does) and removed with userdel when the test program ends.
// Without root there is none, and the tests that need one skip, saying why.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "cli/ToolRun.h"

namespace qb::test {

class OtherUser {
public:
    // The user, made on the first call of this program; nullptr when there is none, with
    // `why` set. Its name is unique to this process, so test programs running side by side
    // never share or remove each other's user.
    static const OtherUser* get(std::string& why);

    const std::string& name() const { return name_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

    // Makes `path` this user's (chown), with `mode`.
    void own(const std::string& path, mode_t mode) const;

    // A copy of the file at `path` that this user may read, made once per path in a folder of
    // the test program's (removed with the user): the source and build trees may lie in a
    // folder closed to others, as a clone in root's home does.
    std::string readableCopy(const std::string& path) const;
    // LSAN_OPTIONS for a program of the test build that this user runs: `inherited` (what it
    // would get) with its leak suppressions, which it names by their place in the source tree,
    // read from a readable copy of `suppressions` instead.
    std::string leakOptions(const std::string& inherited, const std::string& suppressions) const;

    // Runs `program` as this user (setpriv), with exactly `environment`, and waits for it.
    ToolResult run(const std::string& program, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment) const;

    // Holds an exclusive flock on `path` (made 0600 when missing) as this user, from a child
    // process, until the object goes.
    class HeldLock {
    public:
        HeldLock(const OtherUser& user, const std::string& path);
        ~HeldLock();
        HeldLock(const HeldLock&) = delete;
        HeldLock& operator=(const HeldLock&) = delete;
        // Whether the child took the lock.
        bool held() const { return held_; }

    private:
        pid_t pid_ = -1;
        int release_ = -1;  // the child holds the lock until this pipe closes
        bool held_ = false;
    };

    ~OtherUser();

private:
    OtherUser() = default;
    std::string name_;
    mutable std::string shared_;  // the folder of readable copies; made on the first
    mutable std::map<std::string, std::string> copies_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

}  // namespace qb::test
