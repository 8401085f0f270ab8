// Skill file operations on disk.
#include "core/skill/SkillFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/base/Utf8.h"
#include "core/paths/AtomicFile.h"
#include "core/skill/SkillPaths.h"

namespace qb::SkillFiles {

namespace fs = std::filesystem;

void install(std::string_view contents, const std::string& folder) {
    std::string directory = SkillPaths::skillDirectory(folder);
    fs::create_directories(directory);
    AtomicFile::write(contents, SkillPaths::skillFile(folder), 0644);
}

Removal uninstall(const std::string& folder) {
    Removal removal;
    fs::path file = SkillPaths::skillFile(folder);
    std::error_code error;
    // symlink_status, so a dangling link named SKILL.md is removed too rather than left behind.
    if (fs::exists(fs::symlink_status(file, error))) {
        fs::remove(file);
        removal.removedFile = true;
    }
    fs::path directory = SkillPaths::skillDirectory(folder);
    fs::directory_iterator entries(directory, error);
    if (error) return removal;
    if (entries != fs::directory_iterator()) return removal;
    fs::remove(directory);
    removal.removedDirectory = true;
    return removal;
}

std::optional<std::string> installedContents(const std::string& folder) {
    std::string file = SkillPaths::skillFile(folder);
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !Utf8::isValid(text)) return std::nullopt;
    return text;
}

}  // namespace qb::SkillFiles
