// Taking back what an operation created: links are removed as links, never followed.
#include "core/paths/CreatedPaths.h"

#include <filesystem>
#include <system_error>

namespace qb {

void CreatedPaths::removeAll() noexcept {
    for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) {
        std::error_code ignored;
        std::filesystem::remove_all(*it, ignored);
    }
    paths_.clear();
}

}  // namespace qb
