// How a path is shown to the user: with their home folder as "~".
#pragma once

#include <string>
#include <string_view>

namespace qb {

// The path with a leading home folder replaced by "~" when it ends there or at a "/"; the path
// as it is otherwise (another user's folder that begins with the same letters, an empty or "/"
// home).
std::string homeRelative(std::string_view path, std::string_view home);

}  // namespace qb
