// The link is always a symbolic link, never a copy; a removed old link is not put back when
// the new one cannot be made.
#include "app/CLILink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppLocations.h"
#include "core/paths/QuillbayPaths.h"

namespace qb::CLILink {

namespace fs = std::filesystem;

bool symbolic(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::string install(const std::optional<std::string>& commandBinary, const std::vector<std::string>& linkPaths) {
    if (!commandBinary) return "The quillbay command is not in this build.";
    for (const auto& link : linkPaths) {
        std::error_code error;
        fs::create_directories(fs::path(link).parent_path(), error);
        if (error) continue;
        if (symbolic(link)) {
            if (::unlink(link.c_str()) != 0) continue;
        } else if (struct stat status {}; ::lstat(link.c_str(), &status) == 0) {
            continue;  // a real file or folder of that name belongs to someone else
        }
        if (::symlink(commandBinary->c_str(), link.c_str()) != 0) continue;
        return "Linked quillbay at " + link;
    }
    return "Could not link quillbay. Copy the command into a directory on your PATH.";
}

std::string install(const std::string& programPath, const UserFolders& folders) {
    return install(AppLocations::commandBinary(programPath), QuillbayPaths::preferredCLILinks(folders));
}

}  // namespace qb::CLILink
