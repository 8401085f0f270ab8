// The packaged resource files of the core, compiled in as text by name.
#pragma once

#include <optional>
#include <string_view>

namespace qb::PackagedFiles {

// The bytes of the packaged file with exactly that name ("SKILL.md", "skill-folders.json");
// none for any other name.
std::optional<std::string_view> find(std::string_view name);

}  // namespace qb::PackagedFiles
