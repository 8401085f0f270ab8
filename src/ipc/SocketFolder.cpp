// mkdir with 0700 rather than create_directories: the mode is set as the folder is made, so it
// is never reachable by others between its making and a chmod (and a umask can only narrow it).
#include "ipc/SocketFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/base/QuillbayError.h"
#include "core/paths/OwnFolder.h"

namespace qb::SocketFolder {

namespace {

std::filesystem::filesystem_error failure(const std::string& folder, int error) {
    return std::filesystem::filesystem_error("Could not make the control socket folder", folder,
                                             std::error_code(error, std::system_category()));
}

void refuseUnsafe(const std::string& folder) {
    if (const auto why = OwnFolder::problem(folder)) {
        throw QuillbayError::failed("Quillbay will not use " + folder + ": " + *why + ".");
    }
}

}  // namespace

std::string of(const std::string& socketPath) { return std::filesystem::path(socketPath).parent_path().string(); }

void make(const std::string& folder) {
    if (folder.empty()) return;
    // Asked before and after: nothing is made in a place another user has a hand in, nor
    // used when someone else got there in between.
    refuseUnsafe(folder);
    const std::filesystem::path path(folder);
    if (path.has_parent_path() && path.parent_path() != path) std::filesystem::create_directories(path.parent_path());
    if (::mkdir(folder.c_str(), 0700) == 0) return;
    if (errno != EEXIST) throw failure(folder, errno);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw failure(folder, errno);
    if (!S_ISDIR(info.st_mode)) throw failure(folder, ENOTDIR);
    // Made wider by an older version, or by hand: narrowed, but only when it is ours to change.
    if (info.st_uid == ::geteuid() && (info.st_mode & 077) != 0) ::chmod(folder.c_str(), info.st_mode & 0700);
    refuseUnsafe(folder);
}

}  // namespace qb::SocketFolder
