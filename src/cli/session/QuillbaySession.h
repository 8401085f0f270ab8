// Runs one command line of `quillbay` from start to finish: answers help and version itself,
// hands every other command to the running app over the control socket, or runs it itself on
// the configuration file. The tool's entry only prints the result.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/session/SessionResult.h"
#include "core/cli/QuillbayControlling.h"
#include "core/paths/UserFolders.h"

namespace qb::QuillbaySession {

struct Input {
    std::vector<std::string> arguments;     // the command line without the program name
    UserFolders folders;                    // the user's home and XDG folders
    // Finds the web-host program for new web-app bundles; asked only when a command runs here,
    // not over the socket. None: no program.
    std::function<std::optional<std::string>()> hostBinary;
    bool interactive = false;               // standard input is a terminal
    QuillbayControlling* controller = nullptr;  // an in-process caller's live state; none in the tool
    std::optional<std::string> socketPath;  // none: the standard socket of `folders`
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    // Relative file paths in the arguments (--icon, skill folders) are resolved against this
    // absolute folder before anything runs or is sent; empty leaves them as typed.
    std::string workingDirectory;
};

// Never throws: every outcome, errors included, is a SessionResult.
//  - Parse errors: their status and message on stderr.
//  - help, version: answered here, never over the socket; with --json the result is the text
//    as a JSON string.
//  - Folders that must not be used (`folders.refusal`: a relative HOME, or no safe place for
//    Quillbay's own folders): every other command ends with that sentence, status 2.
//  - "--config": direct mode on that file. A controller: direct mode on the default file.
//    Otherwise, when a file exists at the socket path, socket mode: one request, the reply
//    printed (with --json as {"ok","exitCode","message","result"} in that order).
//  - The command runs directly only when the request was never delivered (no listener, path
//    too long, a server of another user). A time-out ends with status 3 "Quillbay did not
//    answer in time." also when the app did not take the request in time (connection queue
//    full, request not read): the deadline of --timeout covers the whole exchange. Once the
//    request line was written, a time-out ends the same way and any other missing or
//    unreadable reply with status 3 "Quillbay did not send a valid reply.": the app may still
//    be running the command, so it is never run a second time on the file.
//  - Direct mode reads the file (or starts from the default text), runs the router, writes the
//    file back atomically (mode 0644) when its text changed, unless a removing command failed;
//    "Could not read <path>." / "Could not write <path>." with status 2. A command that can
//    change the file holds the file's write lock (ConfigWriteLock) from the read to the write,
//    and fails with its message (status 2) when another writer keeps it too long.
// Blocks during the socket exchange and the command.
SessionResult run(const Input& input);

}  // namespace qb::QuillbaySession
