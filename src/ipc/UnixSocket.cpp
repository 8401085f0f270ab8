// Linux forms of the shared socket pieces: the address length is the real one (family plus
// path plus NUL), and peer credentials come from SO_PEERCRED.
#include "ipc/UnixSocket.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "core/paths/QuillbayPaths.h"
#include "ipc/IPCError.h"

namespace qb::UnixSocket {

Address address(const std::string& path) {
    // The limit is the one both ends use to choose the path, kept even though Linux has room
    // for a few more bytes, so a path that works here works the same everywhere.
    if (path.size() > QuillbayPaths::socketPathLimit) throw IPCFailure(IPCError::pathTooLong);
    if (path.empty() || path.find('\0') != std::string::npos) throw IPCFailure(IPCError::unavailable);
    static_assert(sizeof(sockaddr_un::sun_path) > QuillbayPaths::socketPathLimit);
    Address result;
    result.storage.sun_family = AF_UNIX;
    std::memcpy(result.storage.sun_path, path.data(), path.size());
    result.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return result;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this == &other) return *this;
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
    return *this;
}

int Descriptor::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Descriptor openStream(bool nonBlocking) {
    const int flags = SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0);
    const int fd = ::socket(AF_UNIX, flags, 0);
    if (fd < 0) throw IPCFailure(IPCError::unavailable);
    return Descriptor(fd);
}

std::optional<uid_t> peerUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    if (length != sizeof credentials) return std::nullopt;
    return credentials.uid;
}

bool peerIsSameUser(int fd) {
    const std::optional<uid_t> peer = peerUser(fd);
    return peer && *peer == ::geteuid();
}

std::optional<pid_t> peerProcessOfSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    if (length != sizeof credentials || credentials.pid <= 0 || credentials.uid != ::geteuid()) return std::nullopt;
    return credentials.pid;
}

}  // namespace qb::UnixSocket
