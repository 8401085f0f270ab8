// Plain concatenation on purpose: both socket ends must compute byte-identical paths,
// and resolving links or normalising could make them differ.
#include "core/paths/QuillbayPaths.h"

#include <string_view>

namespace qb::QuillbayPaths {

namespace {

// Puts no separator between the parts, so each suffix must bring its own leading "/".
std::string joined(std::string_view base, std::string_view suffix) {
    std::string path;
    path.reserve(base.size() + suffix.size());
    path.append(base);
    path.append(suffix);
    return path;
}

}  // namespace

// The state paths below are built on this one, so changing its suffix moves them all together,
// including the socket used when there is no runtime folder.
std::string applicationSupport(const UserFolders& folders) { return joined(folders.dataHome, "/quillbay"); }
std::string appsDirectory(const UserFolders& folders) { return applicationSupport(folders) + "/apps"; }
std::string webDataDirectory(const UserFolders& folders) { return applicationSupport(folders) + "/web-data"; }
std::string iconsDirectory(const UserFolders& folders) { return applicationSupport(folders) + "/icons"; }
std::string configDirectory(const UserFolders& folders) { return joined(folders.configHome, "/quillbay"); }
std::string configFile(const UserFolders& folders) { return configDirectory(folders) + "/config.toml"; }
std::string autostartDirectory(const UserFolders& folders) { return joined(folders.configHome, "/autostart"); }
std::string applicationsDirectory(const UserFolders& folders) { return joined(folders.dataHome, "/applications"); }
std::string socketFile(const UserFolders& folders) {
    // Without this test an empty runtimeDir would yield "/quillbay/quillbay.sock", at the root of
    // the file system.
    if (!folders.runtimeDir.empty()) return joined(folders.runtimeDir, "/quillbay/quillbay.sock");
    return applicationSupport(folders) + "/quillbay.sock";
}
// Depends on configHome alone, so a long runtimeDir or dataHome does not lengthen it.
std::string fallbackSocketFile(const UserFolders& folders) { return configDirectory(folders) + "/quillbay.sock"; }
std::string updateStampFile(const UserFolders& folders) { return applicationSupport(folders) + "/update-check.json"; }
std::string accessibilityGrantFile(const UserFolders& folders) {
    return applicationSupport(folders) + "/accessibility-grant.txt";
}
std::string commandFile(const UserFolders& folders) { return applicationSupport(folders) + "/agent.command"; }

std::string resolvedSocketFile(const UserFolders& folders, std::size_t pathLimit) {
    std::string preferred = socketFile(folders);
    // size() counts bytes, and a path exactly at the limit is kept. The runtime suffix takes 23
    // bytes, so under the default limit of 103 a runtimeDir of 80 bytes still fits, while one of
    // 81 gives 104 and selects the fallback. Both socket ends must pass the same limit to arrive
    // at the same path.
    if (preferred.size() <= pathLimit) return preferred;
    return fallbackSocketFile(folders);
}

std::vector<std::string> preferredCLILinks(const UserFolders& folders) {
    return {"/usr/local/bin/quillbay", joined(folders.home, "/.local/bin/quillbay")};
}

}  // namespace qb::QuillbayPaths
