// Taking back what an operation created: links are removed as links, never followed.
#include "core/paths/CreatedPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qb {

void CreatedPaths::addMissingFolders(const std::string& folder) {
    std::vector<std::string> missing;
    std::filesystem::path at(folder);
    struct stat info {};
    while (!at.empty() && at != at.root_path() && ::lstat(at.c_str(), &info) != 0 && errno == ENOENT) {
        missing.push_back(at.string());
        at = at.parent_path();
    }
    // The outermost first, so that taking back (last noted first) empties each before its parent.
    std::reverse(missing.begin(), missing.end());
    for (std::string& path : missing) paths_.push_back({std::move(path), true});
}

void CreatedPaths::removeAll() noexcept {
    for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) {
        if (it->onlyWhileEmpty) {
            ::rmdir(it->path.c_str());  // fails, and leaves it, unless it is an empty folder
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove_all(it->path, ignored);
    }
    paths_.clear();
}

std::vector<std::string> CreatedPaths::paths() const {
    std::vector<std::string> out;
    out.reserve(paths_.size());
    for (const Noted& noted : paths_) out.push_back(noted.path);
    return out;
}

}  // namespace qb
