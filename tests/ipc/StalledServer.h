// A server that never gets round to its clients: its connection queue is full, or it accepted a
// connection and never reads. A watchdog lets a client that would wait forever fail instead.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ipc/UnixSocket.h"

namespace qb::test {

// Fills the connection queue of the listener at `path` with connections nobody accepts, until
// the next one would have to wait. Keep the result: closing it empties the queue.
inline std::vector<UnixSocket::Descriptor> fillConnectionQueue(const std::string& path) {
    std::vector<UnixSocket::Descriptor> queued;
    const UnixSocket::Address address = UnixSocket::address(path);
    for (int attempt = 0; attempt < 1024; ++attempt) {
        UnixSocket::Descriptor socket = UnixSocket::openStream(true);
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
            if (errno == EAGAIN) return queued;
            throw std::runtime_error("connect failed");
        }
        queued.push_back(std::move(socket));
    }
    throw std::runtime_error("the connection queue never filled");
}

// Unless it goes first, swaps `fd` for /dev/null after `after`: the socket behind it is
// released, which wakes every client waiting on it, so a test that would hang fails instead.
class Watchdog {
public:
    Watchdog(int fd, std::chrono::seconds after)
        : thread_([this, fd, after] {
              std::unique_lock guard(lock_);
              if (changed_.wait_for(guard, after, [this] { return done_; })) return;
              const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
              ::dup2(null, fd);
              ::close(null);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard guard(lock_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace qb::test
