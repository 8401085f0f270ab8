// Skill file operations on disk.
#include "core/skill/SkillFiles.h"

#include <filesystem>
#include <system_error>

#include "core/base/Utf8.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/RegularFile.h"
#include "core/skill/SkillPaths.h"

namespace qb::SkillFiles {

namespace fs = std::filesystem;

// Works on the one skill file inside an agent folder, with all paths taken from SkillPaths so that
// installing, removing and reading agree on the place. Installing creates the folders first, since
// the file needs them. Removing goes the other way round: the file first, because only then can
// its folder turn out empty.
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
    // A skill folder that does not exist ends here as well, so uninstalling twice is no error.
    if (error) return removal;
    // Any other entry keeps the folder, so files added by the user survive.
    if (entries != fs::directory_iterator()) return removal;
    fs::remove(directory);
    removal.removedDirectory = true;
    return removal;
}

std::optional<std::string> installedContents(const std::string& folder) {
    std::optional<std::string> text = RegularFile::read(SkillPaths::skillFile(folder));
    if (!text || !Utf8::isValid(*text)) return std::nullopt;
    return text;
}

}  // namespace qb::SkillFiles
