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
    void add(std::string path) { paths_.push_back(std::move(path)); }

    // Removes every noted path, the last noted first, and forgets them. A path that cannot be
    // removed is left; nothing is thrown.
    void removeAll() noexcept;

    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
};

}  // namespace qb
