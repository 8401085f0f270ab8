// The app's side of the control socket: one thread listens on a Unix-domain socket and moves
// every connection's lines without blocking, so a client that is slow to send or to read holds
// only its own connection. A handler (the app's controller) answers each request, at once or
// later from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/protocol/RPCResponse.h"
#include "ipc/SocketLine.h"

namespace qb {

class SocketServer {
public:
    // One request's way back to its client; copies share it.
    class Reply {
    public:
        // Sends `response` with the request's id in place of its own: on the calling thread
        // as far as the socket takes it at once, the rest from the server's. The client has
        // Limits::replyTimeout seconds, or `seconds`, to take it whole; then its connection is
        // closed. Only the first call counts, from any thread; after the server stopped it does
        // nothing. When the last copy goes without a call, the connection is closed unanswered.
        void operator()(RPCResponse response) const;
        void operator()(RPCResponse response, double seconds) const;

        struct Pending;

    private:
        friend class SocketServer;
        explicit Reply(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
        std::shared_ptr<Pending> pending_;
    };

    // Called on the server's thread, once per request, with the request's arguments; the
    // server serves nobody else until it returns. The returned id is replaced by the
    // request's. If it throws, the connection is closed without a reply.
    using Handler = std::function<RPCResponse(const std::vector<std::string>& arguments)>;
    // Called on the server's thread, once per request; it should hand the work elsewhere and
    // return, and answer through `reply` when done. If it throws before it answered, the
    // connection is closed without a reply.
    using AsyncHandler = std::function<void(const std::vector<std::string>& arguments, Reply reply)>;

    struct Limits {
        // Seconds from its accept that a client has to send its whole request line; then the
        // connection is closed unanswered.
        double readTimeout = 2.0;
        std::size_t lineLimit = SocketLine::lineLimit;  // longest request line accepted
        // Connections open at once (being read, with the handler or being answered). At the
        // limit, a new client takes the place of the one that has been sending its line the
        // longest; with none left sending, new clients wait in the listening queue.
        std::size_t connections = 64;
        double replyTimeout = 5.0;  // seconds a client has to take a reply sent without a time of its own
        // Longest reply line sent: a longer reply becomes a failure that says so (exit status
        // 1), since the client would refuse it.
        std::size_t replyLimit = SocketLine::replyLimit;
    };

    // Store their arguments; open nothing and start nothing.
    SocketServer(std::string path, Handler handler);
    SocketServer(std::string path, Handler handler, Limits limits);
    SocketServer(std::string path, AsyncHandler handler);
    SocketServer(std::string path, AsyncHandler handler, Limits limits);

    // Stops the loop and waits for it to end, closing the listening socket and every
    // connection; the socket file stays, and the next start replaces it. Must not run in the
    // handler.
    ~SocketServer();

    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Starts listening and the loop (thread "quillbay.socket"):
    //  - makes the socket's folder private (SocketFolder::make);
    //  - inspects what is at the path without following links: a socket nobody listens on,
    //    or a regular file, is removed; anything else is left alone and start fails;
    //  - binds, makes the socket file 0600 and listens.
    // Throws:
    //  - IPCFailure(pathTooLong) for a path over 103 bytes, before touching the disk;
    //  - QuillbayError::conflict "Another Quillbay is already listening on <path>." when a
    //    server answers at the path (its socket is kept); "Could not start the control
    //    socket: <path> is a folder." / "... is not a socket or a regular file." / "... cannot
    //    be checked for a running server." when something else is there (it is kept);
    //  - QuillbayError::failed "Quillbay will not use <folder>: <why>." when another user owns
    //    the folder or may write to it or to a folder above it (SocketFolder::make);
    //  - std::filesystem::filesystem_error when the folder cannot be made or the old file
    //    cannot be inspected or removed;
    //  - IPCFailure(unavailable) when the socket cannot be made, bound or listened on;
    //  - QuillbayError::conflict "The control socket is already listening on <path>." when
    //    this server is already started.
    // Call on one thread; starting again after stop() is allowed.
    void start();

    // Stops listening at once (new connections are refused) and removes the socket file if
    // this server created it; the loop wakes and ends at once, closing every connection
    // unanswered, whatever its handler still does. Safe from any thread, the handler's too.
    void stop();

    const std::string& path() const noexcept { return path_; }

    // Replies handed back by handlers, waiting for the loop; shared with every Reply.
    struct Outbox;
    // A connection's descriptor, shared by the loop and the Reply of its request.
    struct Channel;

private:
    void clearPath();
    void run(std::shared_ptr<Outbox> outbox);
    void halt();

    const std::string path_;
    const AsyncHandler handler_;
    const Limits limits_;

    std::mutex lock_;      // guards listenFD_, wakeFD_, stopped_, bound_ and outbox_
    int listenFD_ = -1;    // closed only by the loop, so its number is never reused under it
    int wakeFD_ = -1;      // eventfd that stop() signals to end the loop's poll; closed by the loop
    bool stopped_ = false;
    bool bound_ = false;   // the file at path_ is ours to remove
    std::shared_ptr<Outbox> outbox_;
    std::thread thread_;
};

}  // namespace qb
