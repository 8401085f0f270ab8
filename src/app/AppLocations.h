// Where the programs shipped with the app lie: inside the app bundle that holds the running
// program (<bundle>/Contents/MacOS/), or beside that bundle.
#pragma once

#include <optional>
#include <string>

namespace qb::AppLocations {

// The app bundle of a program: the folder above "Contents/MacOS" when the program sits there,
// else the program's own folder.
std::string bundleOf(const std::string& programPath);

// The web-host program: the first executable file of BUNDLE + "/Contents/MacOS/QuillbayWebHost"
// and BUNDLE's parent folder + "/QuillbayWebHost"; none otherwise. Looked up on every call.
std::optional<std::string> hostBinary(const std::string& programPath);

// The command-line tool: the first executable file of BUNDLE + "/Contents/MacOS/quillbay-cli",
// BUNDLE + "/quillbay" and BUNDLE's parent folder + "/quillbay"; none otherwise.
std::optional<std::string> commandBinary(const std::string& programPath);

// This process's program (/proc/self/exe); empty when the system cannot tell.
std::string runningProgram();

}  // namespace qb::AppLocations
