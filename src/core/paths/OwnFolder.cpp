// The walk resolves links itself rather than through realpath(): a link is only as safe as its
// owner and the folder it lies in, and realpath would hide both.
#include "core/paths/OwnFolder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

namespace qb::OwnFolder {
namespace {

// As many links as the kernel follows in one path.
constexpr int linkLimit = 40;
// Tries at making a missing folder below a shared one while others make and remove it.
constexpr int makeLimit = 8;

std::deque<std::string> componentsOf(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string reasonOf(int error) {
    std::string reason = std::strerror(error);
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

// lstat() through the memo: 0 and `info` filled, or -1 with errno set.
int look(const std::string& path, struct stat& info, Memo& memo) {
    for (const Memo::Look& known : memo.looks) {
        if (known.path != path) continue;
        if (known.error != 0) {
            errno = known.error;
            return -1;
        }
        info = known.status;
        return 0;
    }
    const int result = ::lstat(path.c_str(), &info);
    const int error = result == 0 ? 0 : errno;
    memo.looks.push_back({path, error, info});
    errno = error;
    return result;
}

// Whether anyone besides `me` is in the group, as a listed member or by their primary group
// (Debian gives every user a group of their own, so a group-writable folder is common and
// harmless there). A group that cannot be looked up counts as shared.
bool groupHasOthers(gid_t gid, uid_t me) {
    const group* entry = ::getgrgid(gid);
    if (entry == nullptr) return true;
    std::vector<std::string> members;
    for (char** member = entry->gr_mem; member != nullptr && *member != nullptr; ++member) members.emplace_back(*member);
    for (const std::string& member : members) {
        const passwd* user = ::getpwnam(member.c_str());
        if (user == nullptr || user->pw_uid != me) return true;
    }
    bool others = false;
    ::setpwent();
    while (const passwd* user = ::getpwent()) {
        if (user->pw_gid == gid && user->pw_uid != me) {
            others = true;
            break;
        }
    }
    ::endpwent();
    return others;
}

bool othersMayWrite(const struct stat& info, uid_t me, Memo& memo) {
    if ((info.st_mode & S_IWOTH) != 0) return true;
    if ((info.st_mode & S_IWGRP) == 0) return false;
    for (const auto& [gid, shared] : memo.sharedGroups) {
        if (gid == info.st_gid) return shared;
    }
    const bool shared = groupHasOthers(info.st_gid, me);
    memo.sharedGroups.emplace_back(info.st_gid, shared);
    return shared;
}

// A folder others may write to is a fit place above ours only when it is sticky (nobody can
// then rename or remove what is not theirs) and belongs to root or to us.
bool sharedButSticky(const struct stat& info) { return (info.st_mode & S_ISVTX) != 0; }

}  // namespace

void Memo::forget(std::string_view path) {
    std::erase_if(looks, [&](const Look& look) { return look.path == path; });
}

std::optional<std::string> problem(const std::string& folder) {
    Memo memo;
    return problem(folder, memo);
}

std::optional<std::string> problem(const std::string& folder, Memo& memo) {
    if (!memo.user) memo.user = ::geteuid();
    const uid_t me = *memo.user;
    struct stat info {};
    if (look("/", info, memo) != 0) return std::nullopt;
    const bool rootShared = othersMayWrite(info, me, memo);
    if (rootShared && !sharedButSticky(info)) return "it lies in /, which other users may write to";

    std::deque<std::string> rest = componentsOf(folder);
    std::string current = "/";
    bool currentShared = rootShared;  // others may write to `current` (a sticky folder then)
    int links = 0;
    int makes = 0;
    while (!rest.empty()) {
        const std::string part = rest.front();
        rest.pop_front();
        if (part == "..") {
            // Back up into a folder already walked through, and checked, on the way down.
            current = parentOf(current);
            currentShared = look(current, info, memo) == 0 && othersMayWrite(info, me, memo);
            continue;
        }
        const std::string next = joined(current, part);
        const bool last = rest.empty();
        if (look(next, info, memo) != 0) {
            if (errno != ENOENT || !currentShared) return std::nullopt;  // only we could make the rest
            // Made now and private, before anybody else can make it for us.
            memo.forget(next);
            if (::mkdir(next.c_str(), 0700) != 0 && errno != EEXIST) {
                return next + " could not be made (" + reasonOf(errno) + ")";
            }
            if (++makes > makeLimit) return next + " could not be made (it keeps changing)";
            rest.push_front(part);  // looked at again, whoever made it
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            if (info.st_uid != me && info.st_uid != 0) {
                return "it lies behind " + next + ", a link that belongs to another user";
            }
            if (++links > linkLimit) return std::nullopt;
            std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1);
            const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
            if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
            const std::string text(target.data(), static_cast<std::size_t>(length));
            const std::deque<std::string> parts = componentsOf(text);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (text.starts_with('/')) {
                current = "/";
                currentShared = rootShared;
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) return std::nullopt;

        const bool mine = info.st_uid == me;
        if (last && !mine) return std::string("it belongs to another user");
        if (!last && !mine && info.st_uid != 0) return "it lies in " + next + ", which belongs to another user";
        const bool shared = othersMayWrite(info, me, memo);
        if (shared && last) return std::string("other users may write to it");
        if (shared && !sharedButSticky(info)) return "it lies in " + next + ", which other users may write to";
        // Right inside a folder everybody writes to, ours is ours alone.
        if (last && currentShared && (info.st_mode & 07777) != 0700) {
            memo.forget(next);
            if (::chmod(next.c_str(), 0700) != 0) {
                return "it lies in " + current + ", which other users may write to, and it could not be made private";
            }
        }
        current = next;
        currentShared = shared;
    }
    return std::nullopt;
}

void keepOthersFromWriting() { ::umask(::umask(0) | S_IWOTH); }

}  // namespace qb::OwnFolder
