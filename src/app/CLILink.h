// Puts the command-line tool on the PATH as a symbolic link named `quillbay`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths/UserFolders.h"

namespace qb::CLILink {

// Links the tool found by AppLocations::commandBinary(programPath) at the first path of
// QuillbayPaths::preferredCLILinks(folders) that works. Answers the text to show the user.
std::string install(const std::string& programPath, const UserFolders& folders);

// The steps of install() with the tool and the link paths given. For each path in order: make
// its folder; when a symbolic link is there (a dangling one too) remove it, when anything else
// is there (someone's own file or folder named quillbay) leave it alone and try the next path;
// make the link. Answers "Linked quillbay at <path>" (no full stop, the home folder shown as
// "~") for the first success, "The quillbay command is not in this build." without a tool, and
// "Could not link quillbay. Copy the command into a directory on your PATH." when every path
// failed. Never throws.
std::string install(const std::optional<std::string>& commandBinary, const std::vector<std::string>& linkPaths,
                    std::string_view home = {});

// Where a shell finds `quillbay` on `path` (a PATH value): the first absolute entry holding an
// executable file of that name (links followed); nullopt when none does. Relative entries are
// passed over, as they depend on the folder a shell happens to be in.
std::optional<std::string> onPath(std::string_view path);

// The step's answer when onPath() found the command: "quillbay is already on your PATH at <path>".
std::string alreadyThere(const std::string& found);

// True only when the item at `path` is itself a symbolic link (not followed).
bool symbolic(const std::string& path);

}  // namespace qb::CLILink
