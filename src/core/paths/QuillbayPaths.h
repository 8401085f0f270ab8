// Every per-user location, derived from the user's base folders (home and XDG directories), so
// the app, the command-line tool and the web-app host agree on them without configuration.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/paths/UserFolders.h"

namespace qb::QuillbayPaths {

// What both ends of the control socket pass as the path limit: a Unix-domain socket
// address holds 108 bytes on Linux; 103 keeps the same limit on every system.
inline constexpr std::size_t socketPathLimit = 103;

// Each result is a base folder with a fixed suffix appended verbatim: nothing is added,
// removed, resolved or normalised (a base ending in "/" gives a doubled slash).
// SUPPORT below is the state folder, dataHome + "/quillbay" (~/.local/share/quillbay).

std::string applicationSupport(const UserFolders& folders);      // SUPPORT
std::string appsDirectory(const UserFolders& folders);           // SUPPORT + "/apps"
std::string webDataDirectory(const UserFolders& folders);        // SUPPORT + "/web-data"
std::string iconsDirectory(const UserFolders& folders);          // SUPPORT + "/icons"
std::string configDirectory(const UserFolders& folders);         // configHome + "/quillbay"
std::string configFile(const UserFolders& folders);              // configHome + "/quillbay/config.toml"
std::string autostartDirectory(const UserFolders& folders);      // configHome + "/autostart"
std::string applicationsDirectory(const UserFolders& folders);   // dataHome + "/applications"
// runtimeDir + "/quillbay/quillbay.sock" when the runtime folder is known, else
// SUPPORT + "/quillbay.sock".
std::string socketFile(const UserFolders& folders);
std::string fallbackSocketFile(const UserFolders& folders);      // configHome + "/quillbay/quillbay.sock"
std::string updateStampFile(const UserFolders& folders);         // SUPPORT + "/update-check.json"
std::string accessibilityGrantFile(const UserFolders& folders);  // SUPPORT + "/accessibility-grant.txt"
std::string commandFile(const UserFolders& folders);             // SUPPORT + "/agent.command"

// socketFile(folders) when its length in UTF-8 bytes is at most pathLimit, otherwise
// fallbackSocketFile(folders) (whose length is not checked).
std::string resolvedSocketFile(const UserFolders& folders, std::size_t pathLimit = socketPathLimit);

// Where the command-line tool's symbolic link goes, first choice first:
// "/usr/local/bin/quillbay", then home + "/.local/bin/quillbay".
std::vector<std::string> preferredCLILinks(const UserFolders& folders);

}  // namespace qb::QuillbayPaths
