// A small HTTP/1.1 server on 127.0.0.1 for the web-host tests, on the Qt event loop: canned
// answers by path, and a log of every request (path with query, user agent, cookie, host), so
// fixture pages can report facts back by requesting "/report?…".
#pragma once

#include <QByteArray>
#include <QTcpServer>

#include <map>
#include <string>
#include <vector>

namespace qb::webhost::test {

class TestSite {
public:
    struct Response {
        std::string contentType = "text/html; charset=utf-8";
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string status = "200 OK";
        bool held = false;  // never answered: the request stays open until the client gives up
    };
    struct Request {
        std::string target;  // path and query as sent
        std::string userAgent, cookie, host;
    };

    TestSite();
    void route(const std::string& path, Response response);
    void page(const std::string& path, const std::string& html) { route(path, Response{"text/html; charset=utf-8", html, {}}); }
    // http://127.0.0.1:<port><path> (the web app's own site) and http://localhost:<port><path>
    // (another site).
    std::string home(const std::string& path = "/") const;
    std::string other(const std::string& path = "/") const;
    int port() const { return server_.serverPort(); }

    const std::vector<Request>& requests() const { return requests_; }
    // The requests whose target starts with `prefix`.
    std::vector<Request> requestsTo(const std::string& prefix) const;

private:
    void answer(class QTcpSocket* socket);

    QTcpServer server_;
    std::map<std::string, Response> routes_;
    std::vector<Request> requests_;
};

}  // namespace qb::webhost::test
