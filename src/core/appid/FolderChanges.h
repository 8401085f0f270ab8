// Tells whether anything changed in a few folders since the last question, from inotify, so
// the installed applications are read again only after a change and never polled. A folder
// that does not exist yet is watched through the nearest folder above it until it appears.
#pragma once

#include <string>
#include <vector>

namespace qb {

class FolderChanges {
public:
    explicit FolderChanges(std::vector<std::string> folders);
    ~FolderChanges();

    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // True on the first call, and whenever an entry of a folder was created, written,
    // removed or renamed, or a folder itself came or went, since the last call; true on
    // every call when inotify is not available. One non-blocking read at rest.
    bool changed();

private:
    void arm();

    std::vector<std::string> folders_;
    int fd_ = -1;
    bool first_ = true;
};

}  // namespace qb
