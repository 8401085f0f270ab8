// Home-relative paths; see HomeRelative.h.
#include "core/paths/HomeRelative.h"

namespace qb {

std::string homeRelative(std::string_view path, std::string_view home) {
    while (home.size() > 1 && home.back() == '/') home.remove_suffix(1);
    if (home.empty() || home == "/" || path.substr(0, home.size()) != home) return std::string(path);
    if (path.size() == home.size()) return "~";
    // The index is in range because the path is longer than home here. For home "/home/ann",
    // "/home/anna/x" has 'a' at index 9 and comes back unchanged.
    if (path[home.size()] != '/') return std::string(path);
    return "~" + std::string(path.substr(home.size()));
}

}  // namespace qb
