// The loop sleeps in poll() until a client connects, a connection can move bytes, a deadline
// passes, a handler hands back a reply or a stop is signalled; an idle app is never woken by it.
// Every connection is non-blocking and kept by the loop, so a client that trickles its line or
// stops reading its reply costs only its own descriptor until its deadline, and a stop never
// waits for one. A reply is sent at once on the thread that gives it, as far as the socket
// takes it, so the client need not wait for the loop to wake; the loop sends the rest and
// closes. Only the loop closes the listening and wake descriptors: stop() shuts the first down
// and signals the second, so neither number can be reused by another open while the loop
// still polls or accepts on it.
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

// What to do with a connection after its bytes moved.
enum class Next { keep, close };

// Sends what the socket takes of `bytes` from `sent` on, without waiting: close when all of it
// left or the send failed.
Next sendSome(int fd, const std::string& bytes, std::size_t& sent) {
    while (sent < bytes.size()) {
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (done < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Next::keep : Next::close;
        }
        sent += static_cast<std::size_t>(done);
    }
    return Next::close;  // all of it left: the exchange is over
}

}  // namespace

// A connection's descriptor, shared by the loop and the request's Reply, which sends on it
// while the loop leaves it alone. It is closed only under its lock, so a sender never writes
// to a number that another open has taken since.
struct SocketServer::Channel {
    explicit Channel(UnixSocket::Descriptor fd) : fd(std::move(fd)) {}
    ~Channel() { close(); }
    void close() {
        const std::lock_guard guard(lock);
        fd = UnixSocket::Descriptor();
    }

    std::mutex lock;
    UnixSocket::Descriptor fd;
};

namespace {

// One client, from its accept until it is closed. Kept by the loop alone; its channel is the
// Reply's too while the handler has the request.
struct Connection {
    enum class Stage { reading, handling, writing };
    std::shared_ptr<SocketServer::Channel> channel;
    Stage stage = Stage::reading;
    Clock::time_point deadline;  // reading: the line is due; writing: the reply must have left
    std::string bytes;           // reading: what came so far; writing: the reply line
    std::size_t sent = 0;

    // Closed here whoever else still holds the channel: a Reply finds it closed.
    ~Connection() {
        if (channel) channel->close();
    }
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return channel->fd.get(); }
};

Next receive(Connection& connection, std::size_t limit) {
    std::array<char, chunkSize> chunk{};
    for (;;) {
        // Never take bytes past the limit: a line that reaches it is refused as it stands.
        const std::size_t want = std::min(chunk.size(), limit - connection.bytes.size());
        const ssize_t got = ::recv(connection.fd(), chunk.data(), want, MSG_DONTWAIT);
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

}  // namespace

struct SocketServer::Outbox {
    struct Item {
        std::uint64_t connection = 0;
        bool answered = false;  // false: close unanswered
        std::string line;       // the reply line, of which `sent` bytes have left
        std::size_t sent = 0;
        double seconds = 0;     // for the rest to leave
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
    Pending(std::shared_ptr<Outbox> outbox, std::shared_ptr<Channel> channel, std::uint64_t connection,
            std::string requestId, const Limits& limits)
        : outbox(std::move(outbox)),
          channel(std::move(channel)),
          connection(connection),
          requestId(std::move(requestId)),
          seconds(limits.replyTimeout),
          replyLimit(limits.replyLimit) {}
    ~Pending() {
        if (!used.exchange(true)) outbox->put({connection, false, {}, 0, 0});
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

    const std::shared_ptr<Outbox> outbox;
    const std::shared_ptr<Channel> channel;
    const std::uint64_t connection;
    const std::string requestId;
    const double seconds;
    const std::size_t replyLimit;
    std::atomic<bool> used = false;
};

void SocketServer::Reply::operator()(RPCResponse response) const {
    (*this)(std::move(response), pending_->seconds);
}

void SocketServer::Reply::operator()(RPCResponse response, double seconds) const {
    Pending& pending = *pending_;
    if (pending.used.exchange(true)) return;
    response.id = pending.requestId;
    std::string line = RPCCodec::encodeLine(response);
    if (line.size() > pending.replyLimit) {
        const std::string mebibytes = std::to_string(pending.replyLimit / (1024 * 1024));
        line = RPCCodec::encodeLine(RPCResponse{pending.requestId, ExitCode::failed,
                                                "Quillbay's answer is larger than the " + mebibytes + " MiB it can send.",
                                                "{}"});
    }
    std::size_t sent = 0;
    {
        const std::lock_guard guard(pending.channel->lock);
        if (!pending.channel->fd.valid()) return;  // closed: the server stopped
        // After a failed send only the close is left for the loop.
        if (sendSome(pending.channel->fd.get(), line, sent) == Next::close) sent = line.size();
    }
    pending.outbox->put({pending.connection, true, std::move(line), sent, seconds});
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
    const uid_t self = ::geteuid();
    // In the order they came, so the first one still reading is the one reading the longest.
    std::map<std::uint64_t, Connection> connections;
    std::uint64_t nextId = 0;
    std::vector<pollfd> waiting;
    std::vector<std::uint64_t> polled;  // the connection of each entry of `waiting` after the first three

    const auto reading = [&] {
        return std::find_if(connections.begin(), connections.end(),
                            [](const auto& entry) { return entry.second.stage == Connection::Stage::reading; });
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
        connection.bytes.clear();
        try {
            handler_(request.arguments,
                     Reply(std::make_shared<Reply::Pending>(outbox, connection.channel, id, std::move(request.id), limits_)));
        } catch (...) {
            // A failing handler must not take the app down with the server thread; its reply,
            // now dropped, closes the connection.
        }
        return Next::keep;
    };
    // Bytes can be read: the line so far, and the handler once it is whole.
    const auto read = [&](std::uint64_t id, Connection& connection) {
        Next next = receive(connection, limits_.lineLimit);
        if (next == Next::keep && connection.bytes.find('\n') != std::string::npos) next = handle(id, connection);
        return next;
    };
    const auto accept = [&](Clock::time_point now) {
        for (;;) {
            const bool full = connections.size() >= most;
            if (full && reading() == connections.end()) return;  // the rest wait in the listening queue
            UnixSocket::Descriptor fd(::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd.valid()) return;
            // Another user's client is closed before a byte of it is read.
            if (UnixSocket::peerUser(fd.get()) != self) continue;
            if (full) connections.erase(reading());
            const std::uint64_t id = nextId++;
            Connection& connection = connections[id];
            connection.channel = std::make_shared<Channel>(std::move(fd));
            connection.deadline = after(now, limits_.readTimeout);
            // A client mostly sends its line right after connecting: it is read without
            // another turn of the loop.
            if (read(id, connection) == Next::close) connections.erase(id);
        }
    };
    // A handler answered: the loop sends what is left of the reply, or closes.
    const auto answer = [&](Outbox::Item item, Clock::time_point now) {
        const auto found = connections.find(item.connection);
        if (found == connections.end() || found->second.stage != Connection::Stage::handling) return;
        Connection& connection = found->second;
        connection.stage = Connection::Stage::writing;
        connection.bytes = std::move(item.line);
        connection.sent = item.sent;
        connection.deadline = after(now, item.seconds);
        if (!item.answered || sendSome(connection.fd(), connection.bytes, connection.sent) == Next::close) {
            connections.erase(found);
        }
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
            waiting.push_back({connection.fd(), events, 0});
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
            const Next next = connection.stage == Connection::Stage::reading
                                  ? read(found->first, connection)
                                  : sendSome(connection.fd(), connection.bytes, connection.sent);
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
