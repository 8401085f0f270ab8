// The pieces of a Unix-domain stream socket both ends share: the address, an owned
// descriptor and the peer's user id.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <optional>
#include <string>

namespace qb::UnixSocket {

// A socket address for a path, with the length to pass to connect and bind.
struct Address {
    sockaddr_un storage{};
    socklen_t length = 0;
};

// The address of `path`. Throws IPCFailure(pathTooLong) when the path is longer than
// QuillbayPaths::socketPathLimit (103) bytes, and IPCFailure(unavailable) when it is empty
// or holds a NUL byte (either would name an abstract or automatic address, not the file).
Address address(const std::string& path);

// Owns one descriptor and closes it when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    int release() noexcept;

private:
    int fd_ = -1;
};

// A new stream socket, close-on-exec, blocking or not. Throws IPCFailure(unavailable).
Descriptor openStream(bool nonBlocking = false);

// The effective user id of the process at the other end of the connected socket `fd`,
// or none when the system cannot tell.
std::optional<uid_t> peerUser(int fd);

// Whether the process at the other end of `fd` runs as this process's effective user.
bool peerIsSameUser(int fd);

// The process at the other end of the connected socket `fd` (for a client: the one that
// listens) when it runs as this process's effective user; none otherwise or when the system
// cannot tell.
std::optional<pid_t> peerProcessOfSameUser(int fd);

}  // namespace qb::UnixSocket
