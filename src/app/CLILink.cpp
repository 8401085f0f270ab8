// The link is always a symbolic link, never a copy; a removed old link is not put back when
// the new one cannot be made.
#include "app/CLILink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/AppLocations.h"
#include "core/paths/HomeRelative.h"
#include "core/paths/QuillbayPaths.h"

namespace qb::CLILink {

namespace fs = std::filesystem;

bool symbolic(const std::string& path) {
    struct stat status {};
    // A path with nothing there fails lstat and answers false, so install() goes on to make the
    // link.
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::string install(const std::optional<std::string>& commandBinary, const std::vector<std::string>& linkPaths,
                    std::string_view home) {
    if (!commandBinary) return "The quillbay command is not in this build.";
    for (const auto& link : linkPaths) {
        std::error_code error;
        // An existing folder gives no error, so the error code is tested and not the returned
        // bool.
        fs::create_directories(fs::path(link).parent_path(), error);
        if (error) continue;
        if (symbolic(link)) {
            // symlink() fails on a name already taken, so the old link goes first; unlink removes
            // the link, not its target.
            if (::unlink(link.c_str()) != 0) continue;
        } else if (struct stat status {}; ::lstat(link.c_str(), &status) == 0) {
            continue;  // a real file or folder of that name belongs to someone else
        }
        if (::symlink(commandBinary->c_str(), link.c_str()) != 0) continue;
        return "Linked quillbay at " + homeRelative(link, home);
    }
    // Also reached when linkPaths is empty.
    return "Could not link quillbay. Copy the command into a directory on your PATH.";
}

std::optional<std::string> onPath(std::string_view path) {
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        // For "/usr/bin:/bin" the first turn takes "/usr/bin" and leaves "/bin"; the second finds
        // no colon, takes the rest and empties `path`, which ends the loop.
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        // The empty test comes first because front() on an empty view is undefined.
        if (folder.empty() || folder.front() != '/') continue;
        std::string candidate(folder);
        // The entry "/" gives "/quillbay", not "//quillbay".
        if (candidate.back() != '/') candidate += '/';
        candidate += "quillbay";
        std::error_code error;
        // Folders can pass X_OK too, hence the file test; with `error` given, a failed lookup
        // moves on to the next entry instead of throwing.
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

std::string alreadyThere(const std::string& found) { return "quillbay is already on your PATH at " + found; }

std::string install(const std::string& programPath, const UserFolders& folders) {
    return install(AppLocations::commandBinary(programPath), QuillbayPaths::preferredCLILinks(folders), folders.home);
}

}  // namespace qb::CLILink
