// A folder's watches are made again after each change reported for it: a folder that appeared
// below it (or above it, while it is missing) needs a watch of its own, and a link may point
// elsewhere now. inotify hands out the same descriptor for a folder watched twice, so each
// watch keeps the list of what it tells about, and a watch nobody needs is removed. Every watch
// has the same events; what an event means comes from the name it names.
#include "core/appid/FolderChanges.h"

#include "core/appid/FolderItems.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace qb {

namespace {

constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A chain of links longer than this is one the system itself would not follow (ELOOP).
constexpr int linkHops = 40;

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The folder above `path`; "" above "/".
std::string parentOf(std::string path) {
    path = withoutTrailingSlashes(std::move(path));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The last part of `path`.
std::string nameOf(const std::string& path) {
    const std::string trimmed = withoutTrailingSlashes(path);
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string joined(const std::string& folder, std::string_view name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + std::string(name);
}

}  // namespace

FolderChanges::FolderChanges(std::vector<std::string> folders)
    : folders_(std::move(folders)), incomplete_(folders_.size(), false) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (std::size_t i = 0; i < folders_.size(); ++i) arm(i);
}

FolderChanges::~FolderChanges() {
    if (fd_ >= 0) ::close(fd_);
}

bool FolderChanges::watch(const std::string& path, std::size_t i, std::string name) {
    const int watch = ::inotify_add_watch(fd_, path.c_str(), folderEvents);
    if (watch < 0) {
        // Out of watches: what goes on in this folder would be missed.
        if (errno == ENOSPC || errno == ENOMEM) incomplete_[i] = true;
        return false;
    }
    watches_[watch].push_back({i, std::move(name)});
    return true;
}

void FolderChanges::arm(std::size_t i) {
    if (fd_ < 0) return;
    std::vector<int> loose;
    for (auto& [watch, interests] : watches_) {
        if (std::erase_if(interests, [i](const Interest& interest) { return interest.folder == i; }) > 0 &&
            interests.empty()) {
            loose.push_back(watch);
        }
    }
    incomplete_[i] = false;
    const std::string folder = withoutTrailingSlashes(folders_[i]);
    if (watch(folder, i, {})) {
        armTree(i, folder);
    } else {
        // Above a missing folder only the next folder on the way down to it matters.
        std::string below = folder;
        for (std::string above = parentOf(folder); !above.empty(); below = above, above = parentOf(above)) {
            if (watch(above, i, nameOf(below))) break;
        }
    }
    for (const int watch : loose) {
        const auto found = watches_.find(watch);
        if (found == watches_.end() || !found->second.empty()) continue;
        ::inotify_rm_watch(fd_, watch);
        watches_.erase(found);
    }
}

void FolderChanges::armTree(std::size_t i, const std::string& folder) {
    // Listed after its own watch is made: a folder or link that comes meanwhile is told.
    // Links to folders are not followed, as the catalogue does not list them.
    FolderItems::list(folder, [&](std::string_view name, FolderItems::Kind kind, int) {
        const std::string path = joined(folder, name);
        if (kind == FolderItems::Kind::folder) {
            if (watch(path, i, {})) armTree(i, path);
        } else if (kind == FolderItems::Kind::link && name.ends_with(".desktop")) {
            armLink(i, path);
        }
    });
}

void FolderChanges::armLink(std::size_t i, std::string link) {
    // Each link of a chain is watched where it lives, by its name: a link made to point
    // elsewhere, and the file at the end edited or replaced, are both changes of the entry.
    for (int hop = 0; hop < linkHops; ++hop) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(link, error);
        if (error || target.empty()) return;
        const std::string next =
            target.is_absolute() ? target.string() : joined(parentOf(link), target.string());
        const std::string folder = parentOf(next);
        if (folder.empty()) return;
        watch(folder, i, nameOf(next));
        link = next;
    }
}

std::vector<std::size_t> FolderChanges::changed() {
    const bool all = fd_ < 0 || std::exchange(first_, false);
    // Nothing is allocated at rest: the census asks on every tick.
    std::vector<bool> seen;
    std::vector<int> dropped;
    bool overflow = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    while (fd_ >= 0) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (seen.empty()) seen.assign(folders_.size(), false);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* named = buffer.data() + at + sizeof event;
            const std::string_view name(named, ::strnlen(named, event.len));
            at += sizeof event + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                overflow = true;
                continue;
            }
            // A watch removed since (no longer needed) tells of nothing.
            const auto found = watches_.find(event.wd);
            if (found == watches_.end()) continue;
            for (const Interest& interest : found->second) {
                // An event of the folder itself (gone, moved) names nothing and always counts.
                if (interest.name.empty() || name.empty() || name == interest.name) seen[interest.folder] = true;
            }
            // The kernel dropped this watch (its folder is gone).
            if (event.mask & IN_IGNORED) dropped.push_back(event.wd);
        }
    }
    for (const int watch : dropped) watches_.erase(watch);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        const bool changedHere = overflow || incomplete_[i] || (!seen.empty() && seen[i]);
        if (changedHere) arm(i);
        if (changedHere || all) out.push_back(i);
    }
    return out;
}

}  // namespace qb
