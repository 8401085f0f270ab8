// The web-host tests' HTTP server; see TestSite.h.
#include "TestSite.h"

#include <QTcpSocket>

namespace qb::webhost::test {

// Everything runs from Qt signals on the event loop, so a page loads only while the test keeps
// that loop turning. The constructor listens on a port the system picks, and each readyRead hands
// its socket to answer, which cuts complete request heads from the buffered bytes, logs them and
// looks the path up in routes_. Because the lookup happens per request, a test can replace a route
// between two loads.
TestSite::TestSite() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void TestSite::route(const std::string& path, Response response) { routes_[path] = std::move(response); }

std::string TestSite::home(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::string TestSite::other(const std::string& path) const {
    return "http://localhost:" + std::to_string(port()) + path;
}

std::vector<TestSite::Request> TestSite::requestsTo(const std::string& prefix) const {
    std::vector<Request> found;
    for (const Request& request : requests_) {
        // Matches only at position 0, so "/a" finds "/a?x=1" but also "/about".
        if (request.target.rfind(prefix, 0) == 0) found.push_back(request);
    }
    return found;
}

// One request per read burst of headers; keep-alive connections carry several.
void TestSite::answer(QTcpSocket* socket) {
    // A head may arrive split over several reads; its unfinished part waits in a property of the
    // socket, so connections never mix.
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) break;
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        request.target = requestLine.value(1).toStdString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const std::string value = line.mid(colon + 1).trimmed().toStdString();
            if (name == "user-agent") request.userAgent = value;
            if (name == "cookie") request.cookie = value;
            if (name == "host") request.host = value;
        }
        // Logged before the lookup, so requests that get a 404 or are held still count as reports.
        requests_.push_back(request);
        // "/report?alpha" becomes "/report"; without a '?', find gives npos and substr keeps the
        // whole target.
        std::string path = request.target.substr(0, request.target.find('?'));
        auto route = routes_.find(path);
        QByteArray reply;
        if (route == routes_.end()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        } else if (route->second.held) {
            // Nothing is written and the socket stays open, while later requests in the buffer are
            // still handled.
            continue;
        } else {
            const Response& response = route->second;
            // The length in bytes marks where the body ends, as the connection is not closed after
            // a reply.
            reply = "HTTP/1.1 " + QByteArray::fromStdString(response.status) + "\r\nContent-Type: " + QByteArray::fromStdString(response.contentType) +
                    "\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(qsizetype(response.body.size())) +
                    "\r\n";
            for (const auto& [name, value] : response.headers) {
                reply += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
            }
            reply += "\r\n" + QByteArray::fromStdString(response.body);
        }
        socket->write(reply);
    }
    socket->setProperty("pending", buffer);
}

}  // namespace qb::webhost::test
