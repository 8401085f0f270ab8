// Canned HTTP answers over loopback sockets.
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <charconv>
#include <stdexcept>

namespace qb::test {

namespace {

// Serves canned answers from one background thread, which takes connections one at a time: it
// reads the request head, logs it, looks up the path, answers and closes. The test's thread adds
// routes and reads the log meanwhile, so both are guarded by the mutex.
void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send() may take only part of the data, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;  // the client gave up (a size cap, a time-out)
        sent += static_cast<std::size_t>(n);
    }
}

std::string headerValue(const std::string& head, const std::string& name) {
    // The leading line break ties the match to the start of a header line. The 4 added below
    // covers that break and the colon with its space.
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() reads it back for url().
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        // The destructor doesn't run when the constructor throws, so the socket is closed above.
        throw std::runtime_error("bind/listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last: listener_ and port_ are set by now and don't change again, so both threads
    // read them without the lock.
    thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // Shutting the listener down wakes the blocked accept().
    ::shutdown(listener_, SHUT_RDWR);
    // Joined before the descriptors are closed, so the thread can't use a closed or reused number,
    // and stalled_ needs no lock.
    thread_.join();
    ::close(listener_);
    for (const int fd : stalled_) ::close(fd);
}

void LocalHttpServer::route(const std::string& path, Response response) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(response);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LocalHttpServer::serve() {
    while (true) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        answer(client);
    }
}

void LocalHttpServer::answer(int client) {
    // A client that never finishes its request cannot hold the server for long.
    timeval limit{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string head;
    char buffer[4096];
    // The head may arrive in pieces, so the whole text so far is searched for the blank line.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /page HTTP/1.1" gives pathStart 4 and the path "/page". With no space, npos + 1 wraps
    // to 0, so an empty request is logged with an empty path.
    const std::size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);

    Response response;
    {
        // The request is logged before anything is sent, so a client that has its answer finds its
        // request in the log. The response is copied, so sending happens outside the lock.
        std::lock_guard lock(mutex_);
        requests_.push_back({path, headerValue(head, "User-Agent")});
        const auto found = routes_.find(path);
        response = found != routes_.end() ? found->second : Response{404, {}, "not found"};
        if (response.stall) {
            stalled_.push_back(client);
            return;
        }
    }
    std::string out = "HTTP/1.1 " + std::to_string(response.status) + " Canned\r\nConnection: close\r\n";
    if (response.sendLength) out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    out += response.body;
    sendAll(client, out);
    ::close(client);
}

}  // namespace qb::test
