// Writing, removing and reading the skill file of one (already expanded) agent folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb::SkillFiles {

struct Removal {
    bool removedFile = false;       // the skill file existed and is gone
    bool removedDirectory = false;  // the quillbay folder was left empty and is gone

    friend bool operator==(const Removal&, const Removal&) = default;
};

// Creates the skill folder with every missing folder above it and writes the text atomically
// as SKILL.md (mode 0644), replacing an earlier file. Throws std::filesystem::filesystem_error.
void install(std::string_view contents, const std::string& folder);

// Deletes the skill file when it exists, then the skill folder when that is left empty; a
// folder that cannot be listed is left alone. Never touches the agent folder itself.
// Throws std::filesystem::filesystem_error when a deletion fails.
Removal uninstall(const std::string& folder);

// The skill file's text, or none when it is missing or cannot be read.
std::optional<std::string> installedContents(const std::string& folder);

}  // namespace qb::SkillFiles
