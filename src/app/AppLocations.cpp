// Sibling programs of the app, found from the running program's real path.
#include "app/AppLocations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace qb::AppLocations {

namespace {

// Works on the text alone: "quillbay" gives ".", "/quillbay" gives "/", so the result is never
// empty and join() can extend it.
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The root already ends in a slash, so "/" and "quillbay" make "/quillbay", not "//quillbay".
std::string join(const std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    // stat() follows links, so a link to a program counts. Folders must be ruled out here, since
    // X_OK on a folder only means it can be entered.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    return ::access(path.c_str(), X_OK) == 0;
}

// The order of the candidates is their priority.
std::optional<std::string> firstExecutable(std::initializer_list<std::string> candidates) {
    for (const auto& candidate : candidates) {
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::string bundleOf(const std::string& programPath) {
    const std::string folder = parentOf(programPath);
    constexpr std::string_view inside = "/Contents/MacOS";
    // "/opt/Q.app/Contents/MacOS/quillbay" gives "/opt/Q.app". The strict size comparison keeps a
    // bare "/Contents/MacOS" from yielding an empty bundle path.
    if (folder.size() > inside.size() && folder.ends_with(inside)) return folder.substr(0, folder.size() - inside.size());
    return folder;
}

std::optional<std::string> hostBinary(const std::string& programPath) {
    const std::string bundle = bundleOf(programPath);
    return firstExecutable({join(bundle, "Contents/MacOS/QuillbayWebHost"), join(parentOf(bundle), "QuillbayWebHost")});
}

std::optional<std::string> commandBinary(const std::string& programPath) {
    const std::string bundle = bundleOf(programPath);
    return firstExecutable(
        {join(bundle, "Contents/MacOS/quillbay-cli"), join(bundle, "quillbay"), join(parentOf(bundle), "quillbay")});
}

std::string runningProgram() {
    std::error_code error;
    // With the error code, an unreadable link ends in an empty string instead of an exception.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute()) return {};
    return self.string();
}

}  // namespace qb::AppLocations
