// The app's side of the control socket: listens on a Unix-domain socket on a thread of its
// own and answers each connection through a handler (the app's controller), one at a time or,
// when its limits allow, several at once, each on a thread of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/protocol/RPCResponse.h"
#include "ipc/SocketLine.h"

namespace qb {

class SocketServer {
public:
    // Called on the server thread, once per request, with the request's arguments. The
    // returned id is replaced by the request's. If it throws, the connection is closed
    // without a reply and the server goes on.
    using Handler = std::function<RPCResponse(const std::vector<std::string>& arguments)>;

    struct Limits {
        double readTimeout = 5.0;                      // seconds a client has to send its line
        std::size_t lineLimit = SocketLine::lineLimit;  // longest request line accepted
        // Connections served at once; more wait in the listening queue until one is done.
        // One: each is served on the server's own thread, strictly one after another.
        std::size_t connections = 1;
    };

    // Stores both; opens nothing and starts nothing.
    SocketServer(std::string path, Handler handler);
    SocketServer(std::string path, Handler handler, Limits limits);

    // Stops the loop and waits for it to end (running handlers included), closing the
    // listening socket; the socket file stays, and the next start replaces it. Must not run
    // in the handler, nor on a thread the handler is waiting for.
    ~SocketServer();

    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Starts listening and the accept loop (thread "quillbay.socket"):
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
    // this server created it; the loop wakes and ends at once. Connections being served
    // are finished first. Safe from any thread, the handler's included.
    void stop();

    const std::string& path() const noexcept { return path_; }

private:
    void clearPath();
    void run();
    void serve(int connection);
    void halt();
    // Joins the connection threads that are done (all of them with `all`, waiting for each).
    void reap(bool all);

    const std::string path_;
    const Handler handler_;
    const Limits limits_;

    std::mutex lock_;      // guards listenFD_, wakeFD_, stopped_ and bound_
    int listenFD_ = -1;    // closed only by the loop, so its number is never reused under it
    int wakeFD_ = -1;      // eventfd that stop() signals to end the loop's poll; closed by the loop
    bool stopped_ = false;
    bool bound_ = false;   // the file at path_ is ours to remove
    std::thread thread_;

    // Connections served on threads of their own (Limits::connections above one); only the
    // loop starts and joins them. A thread that is done marks itself and signals `doneFD_`.
    struct Serving {
        std::thread thread;
        bool done = false;  // guarded by servingLock_
    };
    std::mutex servingLock_;
    std::list<Serving> serving_;
    int doneFD_ = -1;  // eventfd; the loop's, like wakeFD_
};

}  // namespace qb
