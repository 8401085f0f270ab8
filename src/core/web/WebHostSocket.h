// Where a running web host can be reached: each host holds the lock file in its web app's data
// folder and listens on a local socket beside it (or, when that path is too long for a socket
// address, in the user's private socket folder), taking one request line. The host, the tool
// and the tray app find it by the same rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/paths/UserFolders.h"

namespace qb::WebHostSocket {

// The requests: bring the window to the front (a second start), or quit (the web app is being
// removed).
inline constexpr std::string_view raiseRequest = "raise\n";
inline constexpr std::string_view quitRequest = "quit\n";

// The longest socket path the host listens on (sun_path less its end).
inline constexpr std::size_t pathLimit = 106;

// <dataFolder>/host.lock, held by the running host.
std::string lockPath(std::string_view dataFolder);

// The user's private socket folder: the control socket's (QuillbayPaths::resolvedSocketFile), so
// $XDG_RUNTIME_DIR/quillbay, else the state folder, else the config folder. The host makes it
// private (SocketFolder) before it listens there; never a folder others share.
std::string privateFolder(const UserFolders& folders);

// <dataFolder>/host.sock when it is at most pathLimit bytes; else
// <privateFolder>/w-<the first 9 hexadecimal digits of the data folder's SHA-1>.sock when that
// fits (it does wherever the control socket's name fits); none otherwise.
std::optional<std::string> path(std::string_view dataFolder, std::string_view privateFolder);

}  // namespace qb::WebHostSocket
