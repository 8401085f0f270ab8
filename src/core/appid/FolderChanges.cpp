// Watches are made again after every change: a folder that appeared (or an ancestor of one)
// needs its own watch, and inotify hands out the same descriptor for a path watched twice.
#include "core/appid/FolderChanges.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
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
    for (const std::string& folder : folders_) {
        if (::inotify_add_watch(fd_, folder.c_str(), folderEvents) >= 0) continue;
        for (std::string above = parentOf(folder); !above.empty(); above = parentOf(above)) {
            if (::inotify_add_watch(fd_, above.c_str(), ancestorEvents) >= 0) break;
        }
    }
}

bool FolderChanges::changed() {
    if (fd_ < 0) return true;
    bool any = std::exchange(first_, false);
    alignas(inotify_event) std::array<char, 4096> buffer{};
    while (true) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got > 0) {
            any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    if (any) arm();
    return any;
}

}  // namespace qb
