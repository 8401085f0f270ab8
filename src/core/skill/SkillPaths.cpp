// Skill path rules: pure text work, the file system only through the given existence test.
#include "core/skill/SkillPaths.h"

namespace qb::SkillPaths {
namespace {

// The path without its last component, trailing "/" ignored: "/a/b" and "/a/b/" give "/a",
// "/a" gives "/", a name without "/" gives the empty text.
std::string parentOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

}  // namespace

std::string expand(std::string_view path, std::string_view home) {
    if (path == "~") return std::string(home);
    if (path.starts_with("~/")) return std::string(home) + std::string(path.substr(1));
    return std::string(path);
}

std::string skillDirectory(std::string_view folder) {
    if (folder.ends_with('/')) folder.remove_suffix(1);
    if (folder.ends_with("/quillbay")) return std::string(folder);
    return std::string(folder) + "/quillbay";
}

std::string skillFile(std::string_view folder) { return skillDirectory(folder) + "/SKILL.md"; }

std::vector<SkillLocation> classify(const std::vector<std::string>& folders, std::string_view home,
                                    const std::function<bool(const std::string&)>& exists) {
    std::vector<SkillLocation> locations;
    locations.reserve(folders.size());
    for (const auto& folder : folders) {
        std::string expanded = expand(folder, home);
        bool present = exists(expanded);
        if (!present) {
            // Installing creates the last folder, so a deeper folder counts when its parent
            // exists; a folder right in home (or at the root) counts only when it exists itself,
            // or every agent would look installed.
            std::string parent = parentOf(expanded);
            if (parent != home && parent != "/") present = exists(parent);
        }
        locations.push_back(SkillLocation{folder, present});
    }
    return locations;
}

SkillInstallStatus status(const std::optional<std::string>& installedText, std::string_view bundledText) {
    if (!installedText) return SkillInstallStatus::missing;
    if (*installedText == bundledText) return SkillInstallStatus::current;
    return SkillInstallStatus::outdated;
}

}  // namespace qb::SkillPaths
