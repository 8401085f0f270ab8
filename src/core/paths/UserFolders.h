// The base folders of one user: the home folder and the XDG base directories, read once from
// the environment at a program's start, so the tool, the tray app and the web host derive the
// same places from the same variables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

struct UserFolders {
    // Reads one environment variable: its value, or nullopt when it is not set.
    using Lookup = std::function<std::optional<std::string>(std::string_view name)>;

    std::string home;
    std::string dataHome;    // $XDG_DATA_HOME, else home + "/.local/share"
    std::string configHome;  // $XDG_CONFIG_HOME, else home + "/.config"
    // $XDG_RUNTIME_DIR when it names a folder owned by this user, else empty.
    std::string runtimeDir;
    // The absolute entries of $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
    std::vector<std::string> dataDirs;

    UserFolders() = default;
    // The folders of `home` as if no XDG variable were set.
    explicit UserFolders(std::string home);

    // An XDG variable that is unset, empty or not an absolute path is ignored, as the XDG
    // base-directory rules say. The runtime folder is taken only when it is a folder owned by
    // the effective user; a missing one is made first (mode 0700).
    static UserFolders fromEnvironment(std::string home, const Lookup& lookup);
    // The same, reading the process environment.
    static UserFolders fromEnvironment(std::string home);
};

}  // namespace qb
