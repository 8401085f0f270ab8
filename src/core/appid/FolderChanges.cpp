// Watches are made again after every change: a folder that appeared (or an ancestor of one)
// needs its own watch, and inotify hands out the same descriptor for a path watched twice.
#include "core/appid/FolderChanges.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qb {

namespace {

constexpr std::uint32_t folderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Above a missing folder only its coming into being matters.
constexpr std::uint32_t ancestorEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The folder above `path`; "" above "/".
std::string parentOf(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FolderChanges::FolderChanges(std::vector<std::string> folders) : folders_(std::move(folders)) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    arm();
}

FolderChanges::~FolderChanges() {
    if (fd_ >= 0) ::close(fd_);
}

void FolderChanges::arm() {
    if (fd_ < 0) return;
    watches_.clear();
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        if (const int watch = ::inotify_add_watch(fd_, folders_[i].c_str(), folderEvents); watch >= 0) {
            watches_[watch].push_back(i);
            continue;
        }
        for (std::string above = parentOf(folders_[i]); !above.empty(); above = parentOf(above)) {
            if (const int watch = ::inotify_add_watch(fd_, above.c_str(), ancestorEvents); watch >= 0) {
                watches_[watch].push_back(i);
                break;
            }
        }
    }
}

std::vector<std::size_t> FolderChanges::changed() {
    // Nothing is allocated at rest: the census asks on every tick.
    std::vector<bool> folders;
    if (fd_ < 0 || std::exchange(first_, false)) folders.assign(folders_.size(), true);
    alignas(inotify_event) std::array<char, 4096> buffer{};
    while (fd_ >= 0) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (folders.empty()) folders.assign(folders_.size(), false);
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event;
            std::memcpy(&event, buffer.data() + at, sizeof event);
            at += sizeof event + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                std::fill(folders.begin(), folders.end(), true);
                continue;
            }
            // A watch left from before the last arm (above a folder that exists now) tells of
            // nothing; its folder has a watch of its own.
            const auto found = watches_.find(event.wd);
            if (found == watches_.end()) continue;
            for (std::size_t i : found->second) folders[i] = true;
        }
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i]) out.push_back(i);
    }
    if (!out.empty()) arm();
    return out;
}

}  // namespace qb
