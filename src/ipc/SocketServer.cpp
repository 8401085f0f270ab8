// The loop sleeps in poll() until a client connects, a connection can move bytes, a deadline
// passes, a handler hands back a reply or a stop is signalled; an idle app is never woken by it.
// Every connection is non-blocking and kept by the loop alone, so a client that trickles its
// line or stops reading its reply costs only its own descriptor until its deadline, and a
// stop never waits for one. Only the loop closes the listening and wake descriptors: stop()
// shuts the first down and signals the second, so neither number can be reused by another open
// while the loop still polls or accepts on it.
#include "ipc/SocketServer.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "core/base/ExitCode.h"
#include "core/base/QuillbayError.h"
#include "core/protocol/RPCCodec.h"
#include "ipc/IPCError.h"
#include "ipc/SocketFolder.h"
#include "ipc/UnixSocket.h"

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int backlog = 8;
constexpr std::size_t chunkSize = 16384;
// Longer times are cut here so the deadline arithmetic cannot overflow the clock.
constexpr double longestTime = 1e9;

std::error_code lastError() { return {errno, std::system_category()}; }

Clock::time_point after(Clock::time_point now, double seconds) {
    if (!(seconds > 0)) seconds = 0;  // also catches NaN
    seconds = std::min(seconds, longestTime);
    return now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void signal(int eventFD) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(eventFD, &one, sizeof one);
}

void drain(int eventFD) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(eventFD, &count, sizeof count);
}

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

// One client, from its accept until it is closed. Kept by the loop alone.
struct Connection {
    enum class Stage { reading, handling, writing };
    UnixSocket::Descriptor fd;
    Stage stage = Stage::reading;
    Clock::time_point deadline;  // reading: the line is due; writing: the reply must have left
    std::string bytes;           // reading: what came so far; writing: the reply line
    std::size_t sent = 0;
    std::string requestId;
};

// What to do with a connection after its bytes moved.
enum class Next { keep, close };

Next receive(Connection& connection, std::size_t limit) {
    std::array<char, chunkSize> chunk{};
    for (;;) {
        // Never take bytes past the limit: a line that reaches it is refused as it stands.
        const std::size_t want = std::min(chunk.size(), limit - connection.bytes.size());
        const ssize_t got = ::recv(connection.fd.get(), chunk.data(), want, MSG_DONTWAIT);
        if (got == 0) return Next::close;
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Next::keep : Next::close;
        const std::size_t before = connection.bytes.size();
        connection.bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (std::memchr(connection.bytes.data() + before, '\n', static_cast<std::size_t>(got)) != nullptr) {
            return Next::keep;
        }
        if (connection.bytes.size() >= limit) return Next::close;
    }
}

Next send(Connection& connection) {
    while (connection.sent < connection.bytes.size()) {
        const ssize_t sent = ::send(connection.fd.get(), connection.bytes.data() + connection.sent,
                                    connection.bytes.size() - connection.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Next::keep : Next::close;
        connection.sent += static_cast<std::size_t>(sent);
    }
    return Next::close;  // all of it left: the exchange is over
}

}  // namespace

struct SocketServer::Outbox {
    struct Item {
        std::uint64_t connection = 0;
        std::optional<RPCResponse> response;  // none: close unanswered
        double seconds = 0;
    };

    explicit Outbox(UnixSocket::Descriptor signalFD) : signalFD(std::move(signalFD)) {}

    void put(Item item) {
        const std::lock_guard guard(lock);
        if (!open) return;
        items.push_back(std::move(item));
        signal(signalFD.get());
    }
    std::vector<Item> take() {
        const std::lock_guard guard(lock);
        drain(signalFD.get());
        return std::exchange(items, {});
    }
    void close() {
        const std::lock_guard guard(lock);
        open = false;
        items.clear();
    }

    // Lives as long as the last Reply, so a late one never signals a reused descriptor.
    const UnixSocket::Descriptor signalFD;
    std::mutex lock;
    bool open = true;
    std::vector<Item> items;
};

struct SocketServer::Reply::Pending {
    Pending(std::shared_ptr<Outbox> outbox, std::uint64_t connection, double seconds)
        : outbox(std::move(outbox)), connection(connection), seconds(seconds) {}
    ~Pending() {
        if (!used.exchange(true)) outbox->put({connection, std::nullopt, 0});
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    const std::shared_ptr<Outbox> outbox;
    const std::uint64_t connection;
    const double seconds;
    std::atomic<bool> used = false;
};

void SocketServer::Reply::operator()(RPCResponse response) const {
    (*this)(std::move(response), pending_->seconds);
}

void SocketServer::Reply::operator()(RPCResponse response, double seconds) const {
    if (pending_->used.exchange(true)) return;
    pending_->outbox->put({pending_->connection, std::move(response), seconds});
}

SocketServer::SocketServer(std::string path, Handler handler)
    : SocketServer(std::move(path), std::move(handler), Limits{}) {}

SocketServer::SocketServer(std::string path, Handler handler, Limits limits)
    : SocketServer(
          std::move(path),
          [handler = std::move(handler)](const std::vector<std::string>& arguments, const Reply& reply) {
              reply(handler(arguments));
          },
          limits) {}

SocketServer::SocketServer(std::string path, AsyncHandler handler)
    : SocketServer(std::move(path), std::move(handler), Limits{}) {}

SocketServer::SocketServer(std::string path, AsyncHandler handler, Limits limits)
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
    UnixSocket::Descriptor replies(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid() || !replies.valid()) {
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
        outbox_ = std::make_shared<Outbox>(std::move(replies));
        stopped_ = false;
        bound_ = true;
    }
    try {
        thread_ = std::thread(&SocketServer::run, this, outbox_);
    } catch (...) {
        const std::lock_guard guard(lock_);
        ::close(listenFD_);
        ::close(wakeFD_);
        listenFD_ = -1;
        wakeFD_ = -1;
        outbox_.reset();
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
    // Late replies go nowhere from now on.
    if (outbox_) outbox_->close();
    // Wakes the loop's poll. The counter stays set, so a loop that has not reached its poll
    // yet returns from it at once.
    if (wakeFD_ >= 0) signal(wakeFD_);
}

void SocketServer::run(std::shared_ptr<Outbox> outbox) {
    ::pthread_setname_np(::pthread_self(), "quillbay.socket");
    int listenFD = -1;
    int wakeFD = -1;
    {
        const std::lock_guard guard(lock_);
        listenFD = listenFD_;
        wakeFD = wakeFD_;
    }
    const std::size_t most = std::max<std::size_t>(limits_.connections, 1);
    // In the order they came, so the first one still reading is the one reading the longest.
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t nextId = 0;
    std::vector<pollfd> waiting;
    std::vector<std::uint64_t> polled;  // the connection of each entry of `waiting` after the first three

    const auto reading = [&] {
        return std::find_if(connections.begin(), connections.end(),
                            [](const auto& entry) { return entry.second.stage == Connection::Stage::reading; });
    };
    const auto accept = [&](Clock::time_point now) {
        for (;;) {
            const bool full = connections.size() >= most;
            if (full && reading() == connections.end()) return;  // the rest wait in the listening queue
            UnixSocket::Descriptor fd(::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd.valid()) return;
            // Another user's client is closed before a byte of it is read.
            if (!UnixSocket::peerIsSameUser(fd.get())) continue;
            if (full) connections.erase(reading());
            Connection& connection = connections[nextId++];
            connection.fd = std::move(fd);
            connection.deadline = after(now, limits_.readTimeout);
        }
    };
    // The line is whole: the handler gets it, or the connection is closed unanswered.
    const auto handle = [&](std::uint64_t id, Connection& connection) -> Next {
        const std::size_t newline = connection.bytes.find('\n');
        RPCRequest request;
        try {
            request = RPCCodec::decode<RPCRequest>(std::string_view(connection.bytes).substr(0, newline));
        } catch (const std::exception&) {
            return Next::close;
        }
        connection.stage = Connection::Stage::handling;
        connection.requestId = std::move(request.id);
        connection.bytes.clear();
        try {
            handler_(request.arguments, Reply(std::make_shared<Reply::Pending>(outbox, id, limits_.replyTimeout)));
        } catch (...) {
            // A failing handler must not take the app down with the server thread; its reply,
            // now dropped, closes the connection.
        }
        return Next::keep;
    };
    const auto answer = [&](Outbox::Item item, Clock::time_point now) {
        const auto found = connections.find(item.connection);
        if (found == connections.end() || found->second.stage != Connection::Stage::handling) return;
        Connection& connection = found->second;
        if (!item.response) {
            connections.erase(found);
            return;
        }
        item.response->id = connection.requestId;
        connection.bytes = RPCCodec::encodeLine(*item.response);
        if (connection.bytes.size() > limits_.replyLimit) {
            const std::string mebibytes = std::to_string(limits_.replyLimit / (1024 * 1024));
            connection.bytes = RPCCodec::encodeLine(RPCResponse{
                connection.requestId, ExitCode::failed,
                "Quillbay's answer is larger than the " + mebibytes + " MiB it can send.", "{}"});
        }
        connection.stage = Connection::Stage::writing;
        connection.deadline = after(now, item.seconds);
        if (send(connection) == Next::close) connections.erase(found);
    };

    for (;;) {
        {
            const std::lock_guard guard(lock_);
            if (stopped_) break;
        }
        const bool room = connections.size() < most || reading() != connections.end();
        waiting.assign({{wakeFD, POLLIN, 0}, {outbox->signalFD.get(), POLLIN, 0}, {room ? listenFD : -1, POLLIN, 0}});
        polled.clear();
        std::optional<Clock::time_point> soonest;
        for (const auto& [id, connection] : connections) {
            if (connection.stage == Connection::Stage::handling) continue;
            const short events = connection.stage == Connection::Stage::reading ? POLLIN : POLLOUT;
            waiting.push_back({connection.fd.get(), events, 0});
            polled.push_back(id);
            if (!soonest || connection.deadline < *soonest) soonest = connection.deadline;
        }
        int timeoutMs = -1;
        if (soonest) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*soonest - Clock::now()).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 60'000));
        }
        if (::poll(waiting.data(), waiting.size(), timeoutMs) < 0) continue;  // EINTR
        if (waiting[0].revents != 0) continue;  // a stop: seen at the top of the loop
        const Clock::time_point now = Clock::now();

        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (waiting[i + 3].revents == 0) continue;
            const auto found = connections.find(polled[i]);
            if (found == connections.end()) continue;
            Connection& connection = found->second;
            Next next = Next::close;
            if (connection.stage == Connection::Stage::reading) {
                next = receive(connection, limits_.lineLimit);
                if (next == Next::keep && connection.bytes.find('\n') != std::string::npos) {
                    next = handle(found->first, connection);
                }
            } else {
                next = send(connection);
            }
            if (next == Next::close) connections.erase(found);
        }
        if (waiting[1].revents != 0) {
            for (Outbox::Item& item : outbox->take()) answer(std::move(item), now);
        }
        // Too slow to send its line or to take its reply: closed, whatever it is doing.
        std::erase_if(connections, [now](const auto& entry) {
            return entry.second.stage != Connection::Stage::handling && entry.second.deadline <= now;
        });
        if (waiting[2].revents != 0) accept(now);
    }
    // Every connection is closed unanswered; replies still to come go nowhere.
    connections.clear();
    outbox->close();
    const std::lock_guard guard(lock_);
    if (listenFD_ >= 0) ::close(listenFD_);
    if (wakeFD_ >= 0) ::close(wakeFD_);
    listenFD_ = -1;
    wakeFD_ = -1;
}

}  // namespace qb
