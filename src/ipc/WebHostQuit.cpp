// The quit request to a running web host; see WebHostQuit.h. The host's lock tells whether it
// runs: a lock this process can take is held by nobody.
#include "ipc/WebHostQuit.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "core/web/WebHostSocket.h"
#include "ipc/UnixSocket.h"

namespace qb::WebHostQuit {

namespace {

using Clock = std::chrono::steady_clock;

// Whether nobody holds the lock on the open lock file; the lock taken to learn it is given back.
bool lockIsFree(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    ::flock(fd, LOCK_UN);
    return true;
}

// Sends the quit line to the host's socket, waiting at most a second to connect and write.
bool sendQuit(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path || path.find('\0') != std::string::npos) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    UnixSocket::Descriptor socket;
    try {
        socket = UnixSocket::openStream();
    } catch (const std::exception&) {
        return false;
    }
    const timeval second{1, 0};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return false;
    const std::string_view line = WebHostSocket::quitRequest;
    return ::send(socket.get(), line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
}

}  // namespace

bool quit(const std::string& dataFolder, const std::string& privateFolder, std::chrono::milliseconds limit) {
    const std::string lockPath = WebHostSocket::lockPath(dataFolder);
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return true;  // the web app never ran here
    const UnixSocket::Descriptor lock(fd);
    if (lockIsFree(fd)) return true;
    const auto socketPath = WebHostSocket::path(dataFolder, privateFolder);
    if (!socketPath || !sendQuit(*socketPath)) return false;
    // The host closes its window, lets the engine write what it keeps, and ends.
    const Clock::time_point deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (lockIsFree(fd)) return true;
        ::poll(nullptr, 0, 20);
    }
    return lockIsFree(fd);
}

}  // namespace qb::WebHostQuit
