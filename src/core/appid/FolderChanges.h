// Tells which of a few folders changed since the last question, from inotify, so the installed
// applications are read again only after a change, and only in the folder that changed, never
// polled. Each folder is watched with every folder below it (folders that appear are watched as
// they come, those that go are dropped), and each entry that is a symbolic link where its
// target lives, so an edit of the target counts as a change of the entry. A folder that does
// not exist yet is watched through the nearest folder above it until it appears.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // The positions (in the list given) of the folders in which, or in a folder below which,
    // an entry was created, written, removed or renamed, or whose folders came or went, or
    // where the file an entry links to changed, since the last call, in order; every folder on
    // the first call, after the kernel dropped events, and on every call when inotify is not
    // available. A folder whose tree could not be watched whole (the user's limit of watches
    // reached) is told on every call until it can. One non-blocking read at rest.
    std::vector<std::size_t> changed();

    // How many folders the kernel watches for us: what watching costs.
    std::size_t watchCount() const { return watches_.size(); }

private:
    // What one kernel watch tells of: an event of `name` in the watched folder (any name when
    // empty), or of the folder itself, is a change of folder `folder`.
    struct Interest {
        std::size_t folder = 0;
        std::string name;
    };
    // Watches folder `i` afresh, as it is now: its tree and the targets of its links, or the
    // nearest folder above it while it is missing. Watches nobody needs any more are removed.
    void arm(std::size_t i);
    void armTree(std::size_t i, const std::string& folder);
    void armLink(std::size_t i, std::string link);
    // A watch on `path` for folder `i`; false when the kernel refused it.
    bool watch(const std::string& path, std::size_t i, std::string name);

    std::vector<std::string> folders_;
    int fd_ = -1;
    bool first_ = true;
    std::vector<bool> incomplete_;  // folder's tree not watched whole
    std::unordered_map<int, std::vector<Interest>> watches_;
};

}  // namespace qb
