// Tells which of a few folders changed since the last question, from inotify, so the installed
// applications are read again only after a change, and only in the folder that changed, never
// polled. A folder that does not exist yet is watched through the nearest folder above it until
// it appears.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace qb {

class FolderChanges {
public:
    explicit FolderChanges(std::vector<std::string> folders);
    ~FolderChanges();

    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // The positions (in the list given) of the folders in which an entry was created, written,
    // removed or renamed, or that came or went themselves, since the last call, in order; every
    // folder on the first call, after the kernel dropped events, and on every call when inotify
    // is not available. One non-blocking read at rest.
    std::vector<std::size_t> changed();

private:
    void arm();

    std::vector<std::string> folders_;
    int fd_ = -1;
    bool first_ = true;
    // Watch descriptor to the folders it tells about: a folder's own, or the one above a
    // folder still missing (several may share one).
    std::unordered_map<int, std::vector<std::size_t>> watches_;
};

}  // namespace qb
