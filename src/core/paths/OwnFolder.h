// Whether a folder may hold Quillbay's own files (state, runtime, web apps, launcher entries,
// configuration): nobody else may own it or write to it, nor swap it or anything above it.
// UserFolders asks it for every place it hands out; the control socket's folder asks again
// when it is made.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb::OwnFolder {

// What problem() looked at, for the calls that follow at the same moment: the places a
// program checks at its start share most of their path (the home folder, ~/.local/share),
// which is then examined once. What a walk makes or changes is looked at again.
// A few dozen entries at most: searched in turn.
struct Memo {
    struct Look {
        std::string path;
        int error = 0;  // lstat()'s errno; 0: `status` holds what it found
        struct stat status {};
    };
    std::optional<uid_t> user;
    std::vector<Look> looks;
    // Whether a group has a member besides this user.
    std::vector<std::pair<gid_t, bool>> sharedGroups;

    // Forgets what was found at `path` (it was just made or changed).
    void forget(std::string_view path);
};

// Why `folder` (an absolute path) must not be used, as the end of a sentence that begins
// "Quillbay will not use <folder>: " ("it belongs to another user", "other users may write to
// it", "it lies in /x, which other users may write to", ...); nullopt when it may be used.
//
// Walks the path from the root as the kernel would, following symbolic links. Every folder on
// the way must belong to this user or to root, and `folder` itself to this user. None may be
// writable by another user (others' write bit, or the group's when the group has a member
// besides this user), except a sticky folder of root's or this user's such as /tmp: the folder
// right below it must then be this user's, and when that is `folder` itself it is narrowed to
// mode 0700. A link on the way must belong to this user or to root.
//
// Parts that do not exist yet are fine where only this user could make them. Below a sticky
// folder others write to, the first missing folder is made here (mode 0700), so that nobody
// can make it first. What is not a folder, or cannot be looked at, is left for the caller's
// own use of the path to report: this answers only whether another user could have a hand in it.
std::optional<std::string> problem(const std::string& folder);
// The same, taking what `memo` holds for the folders it already looked at and keeping there
// what it looks at now.
std::optional<std::string> problem(const std::string& folder, Memo& memo);

// Adds others' write bit to the process's umask, so that no folder or file the program makes
// is one that problem() would refuse (under umask 0, say). Called once at each program's start.
void keepOthersFromWriting();

}  // namespace qb::OwnFolder
