// Makes the file paths inside a command line absolute, so the running app, whose working
// folder is not the tool's, reads the same files the user named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qb::PathArguments {

// The arguments with every relative path resolved against `workingDirectory` (an absolute
// folder): the values of "--icon" (both "--icon <path>" and "--icon=<path>") and the folder of
// "skill install" and "skill uninstall". A skill folder starting with "~" as a whole word
// ("~", "~/...") stays, since it names the home folder; absolute and empty paths stay too.
// The arguments are scanned the way the command grammar scans them, so an option's value,
// words after "--" and everything after "--help"/"-h"/"--version" are told apart exactly.
// Nothing else changes; an empty `workingDirectory` changes nothing.
std::vector<std::string> absolute(std::vector<std::string> arguments, std::string_view workingDirectory);

// `path` against `workingDirectory`: unchanged when empty or absolute; "." gives the folder
// itself; leading "./" segments are dropped.
std::string resolve(std::string_view path, std::string_view workingDirectory);

}  // namespace qb::PathArguments
