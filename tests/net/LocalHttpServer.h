// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, serving canned answers from
// one thread, for tests of the real fetcher. Listening starts in the constructor, so a
// client can connect as soon as it exists.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qb::test {

class LocalHttpServer {
public:
    struct Response {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        bool sendLength = true;  // false: no Content-Length, the body ends when the socket closes
        bool stall = false;      // read the request, never answer
    };

    struct Request {
        std::string path;
        std::string userAgent;
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void route(const std::string& path, Response response);
    std::string url(const std::string& path) const;
    std::vector<Request> requests() const;

private:
    void serve();
    void answer(int client);

    int listener_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Response> routes_;
    std::vector<Request> requests_;
    std::vector<int> stalled_;
    std::thread thread_;
};

}  // namespace qb::test
