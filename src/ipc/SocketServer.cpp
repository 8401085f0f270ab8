// The accept loop sleeps in poll() until a client connects or a stop is signalled on an
// eventfd, so an idle app is never woken by it. Only the loop closes the listening descriptor
// (and the wake descriptor): stop() shuts it down and signals instead, so neither number can
// be reused by another open while the loop still polls or accepts on it.
#include "ipc/SocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

#include "core/base/QuillbayError.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/IPCError.h"
#include "ipc/SocketFolder.h"
#include "ipc/UnixSocket.h"

namespace qb {

namespace {

constexpr int backlog = 8;

std::error_code lastError() { return {errno, std::system_category()}; }

enum class Listener { live, absent, unknown };

// Whether a server answers at `address`. Non-blocking, so a live server with a full
// backlog answers "live" at once instead of holding the start.
Listener probe(const UnixSocket::Address& address) {
    const UnixSocket::Descriptor socket = UnixSocket::openStream(true);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) == 0) {
        return Listener::live;
    }
    if (errno == EAGAIN || errno == EINPROGRESS) return Listener::live;
    if (errno == ECONNREFUSED || errno == ENOENT) return Listener::absent;
    return Listener::unknown;
}

}  // namespace

SocketServer::SocketServer(std::string path, Handler handler)
    : SocketServer(std::move(path), std::move(handler), Limits{}) {}

SocketServer::SocketServer(std::string path, Handler handler, Limits limits)
    : path_(std::move(path)), handler_(std::move(handler)), limits_(limits) {}

SocketServer::~SocketServer() {
    halt();
    if (thread_.joinable()) thread_.join();
}

void SocketServer::start() {
    {
        const std::lock_guard guard(lock_);
        if (listenFD_ >= 0 && !stopped_) {
            throw QuillbayError::conflict("The control socket is already listening on " + path_ + ".");
        }
    }
    const UnixSocket::Address address = UnixSocket::address(path_);
    SocketFolder::make(SocketFolder::of(path_));
    clearPath();

    UnixSocket::Descriptor socket = UnixSocket::openStream(true);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        throw IPCFailure(IPCError::unavailable);
    }
    ::chmod(path_.c_str(), 0600);
    if (::listen(socket.get(), backlog) != 0) {
        ::unlink(path_.c_str());
        throw IPCFailure(IPCError::unavailable);
    }

    UnixSocket::Descriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    UnixSocket::Descriptor done(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid() || !done.valid()) {
        ::unlink(path_.c_str());
        throw IPCFailure(IPCError::unavailable);
    }

    // A loop from an earlier start has seen `stopped_` and is ending; it must be gone
    // before the fields are reused.
    if (thread_.joinable()) thread_.join();
    {
        const std::lock_guard guard(lock_);
        listenFD_ = socket.release();
        wakeFD_ = wake.release();
        doneFD_ = done.release();
        stopped_ = false;
        bound_ = true;
    }
    try {
        thread_ = std::thread(&SocketServer::run, this);
    } catch (...) {
        const std::lock_guard guard(lock_);
        ::close(listenFD_);
        ::close(wakeFD_);
        ::close(doneFD_);
        listenFD_ = -1;
        wakeFD_ = -1;
        doneFD_ = -1;
        throw;
    }
}

void SocketServer::clearPath() {
    struct stat status {};
    if (::lstat(path_.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        throw std::filesystem::filesystem_error("Could not inspect the control socket path", path_, lastError());
    }
    if (S_ISDIR(status.st_mode)) {
        throw QuillbayError::conflict("Could not start the control socket: " + path_ + " is a folder.");
    }
    if (S_ISSOCK(status.st_mode)) {
        // Taking over a live socket would cut off the instance that owns it.
        const Listener listener = probe(UnixSocket::address(path_));
        if (listener == Listener::live) {
            throw QuillbayError::conflict("Another Quillbay is already listening on " + path_ + ".");
        }
        if (listener == Listener::unknown) {
            throw QuillbayError::conflict("Could not start the control socket: " + path_ +
                                          " cannot be checked for a running server.");
        }
    } else if (!S_ISREG(status.st_mode)) {
        throw QuillbayError::conflict("Could not start the control socket: " + path_ +
                                      " is not a socket or a regular file.");
    }
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
        throw std::filesystem::filesystem_error("Could not remove the old control socket", path_, lastError());
    }
}

void SocketServer::stop() {
    bool removeFile = false;
    {
        const std::lock_guard guard(lock_);
        removeFile = bound_;
        bound_ = false;
    }
    halt();
    if (removeFile) ::unlink(path_.c_str());
}

void SocketServer::halt() {
    const std::lock_guard guard(lock_);
    stopped_ = true;
    // Refuses new connections at once; the loop closes it.
    if (listenFD_ >= 0) ::shutdown(listenFD_, SHUT_RDWR);
    // Wakes the loop's poll. The counter stays set, so a loop that has not reached its poll
    // yet returns from it at once.
    if (wakeFD_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFD_, &one, sizeof one);
    }
}

void SocketServer::run() {
    ::pthread_setname_np(::pthread_self(), "quillbay.socket");
    for (;;) {
        int listenFD = -1;
        int wakeFD = -1;
        int doneFD = -1;
        {
            const std::lock_guard guard(lock_);
            if (stopped_ || listenFD_ < 0) break;
            listenFD = listenFD_;
            wakeFD = wakeFD_;
            doneFD = doneFD_;
        }
        reap(false);
        std::size_t busy = 0;
        {
            const std::lock_guard guard(servingLock_);
            for (const Serving& serving : serving_) busy += serving.done ? 0 : 1;
        }
        // At the limit the listening socket is left out (a negative descriptor is passed over):
        // new clients wait in its queue until a connection is done.
        const bool room = busy < std::max<std::size_t>(limits_.connections, 1);
        pollfd waiting[3] = {{wakeFD, POLLIN, 0}, {doneFD, POLLIN, 0}, {room ? listenFD : -1, POLLIN, 0}};
        if (::poll(waiting, 3, -1) <= 0) continue;  // EINTR
        if (waiting[0].revents != 0) continue;       // a stop: seen at the top of the loop
        if (waiting[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(doneFD, &count, sizeof count);
            continue;  // reaped at the top of the loop
        }
        UnixSocket::Descriptor connection(::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) continue;
        {
            const std::lock_guard guard(lock_);
            if (stopped_) break;  // accepted from the backlog after a stop: drop it unanswered
        }
        if (limits_.connections <= 1) {
            serve(connection.get());
            continue;
        }
        std::list<Serving>::iterator slot;
        {
            const std::lock_guard guard(servingLock_);
            slot = serving_.emplace(serving_.end());
        }
        try {
            slot->thread = std::thread([this, slot, doneFD, fd = connection.get()] {
                ::pthread_setname_np(::pthread_self(), "quillbay.client");
                serve(fd);
                ::close(fd);
                {
                    const std::lock_guard guard(servingLock_);
                    slot->done = true;
                }
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = ::write(doneFD, &one, sizeof one);
            });
            (void)connection.release();
        } catch (const std::system_error&) {
            // No thread to be had: served here, as with a limit of one.
            {
                const std::lock_guard guard(servingLock_);
                serving_.erase(slot);
            }
            serve(connection.get());
        }
    }
    // The threads' handlers end first; only then are the descriptors they signal closed.
    reap(true);
    const std::lock_guard guard(lock_);
    if (listenFD_ >= 0) ::close(listenFD_);
    if (wakeFD_ >= 0) ::close(wakeFD_);
    if (doneFD_ >= 0) ::close(doneFD_);
    listenFD_ = -1;
    wakeFD_ = -1;
    doneFD_ = -1;
}

void SocketServer::reap(bool all) {
    std::list<Serving> ended;
    {
        const std::lock_guard guard(servingLock_);
        for (auto at = serving_.begin(); at != serving_.end();) {
            const auto next = std::next(at);
            if (all || at->done) ended.splice(ended.end(), serving_, at);
            at = next;
        }
    }
    // Joined outside the lock: a thread that is not done yet still takes it to say so.
    for (Serving& serving : ended) {
        if (serving.thread.joinable()) serving.thread.join();
    }
}

void SocketServer::serve(int connection) {
    // A descriptor accepted from a non-blocking listener is blocking on Linux, as the line
    // routines expect.
    if (!UnixSocket::peerIsSameUser(connection)) return;

    RPCRequest request;
    try {
        request = RPCCodec::decode<RPCRequest>(SocketLine::readLine(connection, limits_.readTimeout, limits_.lineLimit));
    } catch (const std::exception&) {
        return;  // slow, oversized or undecodable: closed without a reply
    }

    RPCResponse response;
    try {
        response = handler_(request.arguments);
    } catch (...) {
        return;  // a failing handler must not take the app down with the server thread
    }
    response.id = request.id;
    try {
        SocketLine::writeAll(connection, RPCCodec::encodeLine(response));
    } catch (const std::exception&) {
        // The client gave up (time-out) or went away; nothing to tell anyone.
    }
}

}  // namespace qb
