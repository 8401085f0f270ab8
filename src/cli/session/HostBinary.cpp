// The web-host program's location, derived from where the running executable really lies (the
// tool is normally started through a symbolic link on the PATH).
#include "cli/session/HostBinary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace qb::HostBinary {

namespace {

// Builds an ordered list of paths where the host program may lie, then picks the first that is an
// executable regular file. locateHostBinary() feeds candidates() with the running executable and
// the working folder, and locate() tests the results in order. The list is built from text alone;
// the disk is consulted only afterwards.
constexpr std::string_view hostName = "QuillbayWebHost";

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string inFolder(const std::string& folder, std::string_view name) {
    std::string result = folder;
    if (result.empty() || result.back() != '/') result += '/';
    result += name;
    return result;
}

bool isExecutableFile(const std::string& path) {
    // stat() follows links, so a link to a program counts. The regular-file test is needed because
    // folders usually pass X_OK too.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> candidates(const std::optional<std::string>& executable, const std::string& currentDirectory) {
    std::vector<std::string> list;
    std::string bundle = currentDirectory.empty() ? std::string(".") : currentDirectory;
    if (executable && !executable->empty()) {
        const std::string folder = folderOf(*executable);
        list.push_back(inFolder(folder, hostName));
        constexpr std::string_view inside = "/Contents/MacOS";
        bundle = folder;
        // /opt/Q.app/Contents/MacOS/tool gives the bundle /opt/Q.app, so the first two candidates
        // are the same path. /usr/bin/tool has no such ending, and /usr/bin itself serves as the
        // bundle. The size test keeps the bundle from becoming empty.
        if (folder.size() > inside.size() && folder.ends_with(inside)) {
            bundle = folder.substr(0, folder.size() - inside.size());
        }
    }
    list.push_back(inFolder(inFolder(bundle, "Contents/MacOS"), hostName));
    list.push_back(inFolder(bundle, hostName));
    list.push_back(inFolder(folderOf(bundle), hostName));
    return list;
}

std::string locate(const std::vector<std::string>& candidates,
                   const std::function<bool(const std::string&)>& isExecutable) {
    for (const auto& candidate : candidates) {
        if (isExecutable(candidate)) return candidate;
    }
    // Needs a non-empty list, which candidates() ensures. The path returned here passed no test,
    // so callers can't take it as proof that the file exists.
    return candidates.front();
}

std::string locateHostBinary() {
    std::error_code error;
    std::optional<std::string> executable;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && self.is_absolute()) executable = self.string();
    // Reuses error, so the link's result must be read before this call; the test below concerns
    // the working folder alone.
    const std::filesystem::path current = std::filesystem::current_path(error);
    return locate(candidates(executable, error ? std::string() : current.string()), isExecutableFile);
}

}  // namespace qb::HostBinary
