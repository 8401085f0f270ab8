// What one operation created on disk, so that the caller can take it back when a later step
// of the same operation fails (a web app whose record cannot be saved must not stay behind as
// a bundle and a desktop entry).
#pragma once

#include <string>
#include <vector>

namespace qb {

class CreatedPaths {
public:
    // Notes a file, link or folder that did not exist before this operation made it. A folder
    // is taken back with everything in it.
    void add(std::string path) { paths_.push_back({std::move(path), false}); }

    // Notes `folder` and the folders above it that do not exist yet, before the operation makes
    // them on its way to what it writes inside. They are taken back only while empty: another
    // program may have put something of its own in one meanwhile.
    void addMissingFolders(const std::string& folder);

    // Notes, after this one's, everything `other` noted, as it noted it.
    void addAll(const CreatedPaths& other) { paths_.insert(paths_.end(), other.paths_.begin(), other.paths_.end()); }

    // Removes every noted path, the last noted first, and forgets them. A path that cannot be
    // removed is left; nothing is thrown.
    void removeAll() noexcept;

    // The noted paths, in the order they were noted.
    std::vector<std::string> paths() const;

private:
    struct Noted {
        std::string path;
        bool onlyWhileEmpty;
    };
    std::vector<Noted> paths_;
};

}  // namespace qb
