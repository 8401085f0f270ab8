// The folder that holds the control socket. The tray app's single-instance lock lives in it too
// and may make it before the socket server does; either way it is private to the user (0700),
// so no other user can reach the socket or take the lock.
#pragma once

#include <string>

namespace qb::SocketFolder {

// The folder of a socket path: the path without its last component.
std::string of(const std::string& socketPath);

// Makes `folder` with mode 0700 (missing folders above it get the default mode). A folder that
// is already there and belongs to this user loses every group and other permission bit. An
// empty path does nothing. Throws QuillbayError (failed) "Quillbay will not use <folder>:
// <why>." when another user owns it or may write to it or to a folder above it
// (OwnFolder::problem), and std::filesystem::filesystem_error when the folder cannot be made,
// or what is there is not a folder.
void make(const std::string& folder);

}  // namespace qb::SocketFolder
