// Path rules of the skill file: "~" expansion, the quillbay subfolder of an agent folder, which
// agent folders can take the file, and how an installed file compares with the packaged one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/skill/SkillInstallStatus.h"
#include "core/skill/SkillLocation.h"

namespace qb::SkillPaths {

// "~" gives home; "~/rest" gives home + "/rest"; every other text comes back unchanged
// ("~user", environment variables and relative paths are not touched).
std::string expand(std::string_view path, std::string_view home);

// The agent folder's skill folder: one trailing "/" dropped, then "/quillbay" appended unless
// the folder already ends with "/quillbay". So ~/.x, ~/.x/ and ~/.x/quillbay agree.
std::string skillDirectory(std::string_view folder);

// skillDirectory(folder) + "/SKILL.md".
std::string skillFile(std::string_view folder);

// For each folder, in order: present when its expansion exists; else, when the parent of the
// expansion is neither `home` nor "/", when that parent exists; else absent. The folder text is
// kept unexpanded.
std::vector<SkillLocation> classify(const std::vector<std::string>& folders, std::string_view home,
                                    const std::function<bool(const std::string&)>& exists);

// missing without installed text, current when it equals the packaged text exactly, else outdated.
SkillInstallStatus status(const std::optional<std::string>& installedText, std::string_view bundledText);

}  // namespace qb::SkillPaths
