// Shared pieces of the socket tests: a short temporary folder under /tmp and raw sockets
// that play a misbehaving peer.
#pragma once

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "ipc/UnixSocket.h"
#include "support/MachineDeadline.h"

namespace qb::test {

// A fresh folder /tmp/qbipc-XXXXXX, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        char name[] = "/tmp/qbipc-XXXXXX";
        if (::mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A one-way gate a handler waits at until the test opens it. Keep an OpenOnExit as the last
// local so that a failing test still lets the server thread finish instead of hanging.
class Gate {
public:
    void open() {
        const std::lock_guard guard(mutex_);
        if (opened_) return;
        opened_ = true;
        promise_.set_value();
    }
    void wait() const { future_.wait(); }

private:
    std::mutex mutex_;
    bool opened_ = false;
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

struct OpenOnExit {
    Gate& gate;
    ~OpenOnExit() { gate.open(); }
};

// A blocking connection to `path`; invalid when connect fails.
inline UnixSocket::Descriptor connectTo(const std::string& path) {
    UnixSocket::Descriptor socket = UnixSocket::openStream();
    const UnixSocket::Address address = UnixSocket::address(path);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        return {};
    }
    return socket;
}

// A socket bound and listening at `path` (blocking accept).
inline UnixSocket::Descriptor listenAt(const std::string& path) {
    UnixSocket::Descriptor socket = UnixSocket::openStream();
    const UnixSocket::Address address = UnixSocket::address(path);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 ||
        ::listen(socket.get(), 8) != 0) {
        throw std::runtime_error("listen failed");
    }
    return socket;
}

// Whether `condition` came true before the limit, looking every few milliseconds.
template <class Condition>
bool waitUntil(Condition condition, int limitMs = 20000) {
    MachineDeadline deadline(limitMs);
    while (!condition()) {
        if (deadline.expired()) return false;
        ::poll(nullptr, 0, 5);
    }
    return true;
}

// `count` connections to `path` made without blocking, within one limit: a full connection
// queue is tried again until the server has taken some of it. Fewer when the limit passed.
inline std::vector<UnixSocket::Descriptor> connectWithoutWaiting(const std::string& path, std::size_t count = 1,
                                                                 int limitMs = 20000) {
    const UnixSocket::Address address = UnixSocket::address(path);
    std::vector<UnixSocket::Descriptor> connected;
    waitUntil([&] {
        while (connected.size() < count) {
            UnixSocket::Descriptor socket = UnixSocket::openStream(true);
            if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
                return false;
            }
            connected.push_back(std::move(socket));
        }
        return true;
    }, limitMs);
    return connected;
}

// Bytes waiting to be read on `fd`.
inline int bytesWaiting(int fd) {
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

// Whether the peer of `fd` has closed the connection, without reading what it sent.
inline bool closedByPeer(int fd) {
    pollfd ready{fd, POLLRDHUP, 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

inline mode_t modeOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return 0;
    return status.st_mode & 07777;
}

}  // namespace qb::test
