// Every per-user location, derived from the home folder alone, so the app, the
// command-line tool and the web-app host agree on them without configuration.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qb::QuillbayPaths {

// What both ends of the control socket pass as the path limit: a Unix-domain socket
// address holds 104 bytes including the terminating zero.
inline constexpr std::size_t socketPathLimit = 103;

// Each result is the home text with a fixed suffix appended verbatim: nothing is added,
// removed, resolved or normalised (a home ending in "/" gives a doubled slash).
// SUPPORT below is home + "/Library/Application Support/Quillbay".

std::string appsDirectory(std::string_view home);           // home + "/Applications/Quillbay Apps"
std::string configDirectory(std::string_view home);         // home + "/.config/quillbay"
std::string configFile(std::string_view home);              // home + "/.config/quillbay/config.toml"
std::string applicationSupport(std::string_view home);      // SUPPORT
std::string socketFile(std::string_view home);              // SUPPORT + "/quillbay.sock"
std::string fallbackSocketFile(std::string_view home);      // home + "/.config/quillbay/quillbay.sock"
std::string updateStampFile(std::string_view home);         // SUPPORT + "/update-check.json"
std::string accessibilityGrantFile(std::string_view home);  // SUPPORT + "/accessibility-grant.txt"
std::string commandFile(std::string_view home);             // SUPPORT + "/agent.command"

// socketFile(home) when its length in UTF-8 bytes is at most pathLimit, otherwise
// fallbackSocketFile(home) (whose length is not checked).
std::string resolvedSocketFile(std::string_view home, std::size_t pathLimit = socketPathLimit);

// Where the command-line tool's symbolic link goes, first choice first:
// "/usr/local/bin/quillbay", then home + "/.local/bin/quillbay".
std::vector<std::string> preferredCLILinks(std::string_view home);

}  // namespace qb::QuillbayPaths
