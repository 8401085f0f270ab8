// XDG base directories of the user, with the fallbacks of the base-directory rules.
#include "core/paths/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace qb {
namespace {

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::optional<std::string> absoluteVariable(const UserFolders::Lookup& lookup, std::string_view name) {
    std::optional<std::string> value = lookup(name);
    if (!value || !absolute(*value)) return std::nullopt;
    return value;
}

// The runtime folder holds the control socket, so a folder someone else owns must never be
// used. A missing one is made (0700, its parent must exist), as Qt makes it for the tray app:
// otherwise the app, started first, and the tool, started after Qt made it, would each choose
// another socket path.
bool ownedFolder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (::mkdir(path.c_str(), 0700) != 0 || ::stat(path.c_str(), &info) != 0) return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

std::vector<std::string> dataDirsOf(const std::optional<std::string>& value) {
    std::vector<std::string> dirs;
    if (value) {
        std::string_view rest = *value;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            if (absolute(entry)) dirs.emplace_back(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    if (dirs.empty()) dirs = {"/usr/local/share", "/usr/share"};
    return dirs;
}

}  // namespace

UserFolders::UserFolders(std::string home)
    : home(std::move(home)), dataHome(this->home + "/.local/share"), configHome(this->home + "/.config"),
      dataDirs(dataDirsOf(std::nullopt)) {}

UserFolders UserFolders::fromEnvironment(std::string home, const Lookup& lookup) {
    UserFolders folders(std::move(home));
    if (auto data = absoluteVariable(lookup, "XDG_DATA_HOME")) folders.dataHome = std::move(*data);
    if (auto config = absoluteVariable(lookup, "XDG_CONFIG_HOME")) folders.configHome = std::move(*config);
    if (auto runtime = absoluteVariable(lookup, "XDG_RUNTIME_DIR"); runtime && ownedFolder(*runtime)) {
        folders.runtimeDir = std::move(*runtime);
    }
    folders.dataDirs = dataDirsOf(lookup("XDG_DATA_DIRS"));
    return folders;
}

UserFolders UserFolders::fromEnvironment(std::string home) {
    return fromEnvironment(std::move(home), [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace qb
