// Which frame of a web app's pages asked for a download. The engine tells the profile's
// interceptor of every request for a document (a file is asked for the same way) with the
// origin of the frame that made it, before it fetches (a page's own interceptor misses the first
// request of a window a page opens); a download is looked up by its address among the recent
// ones. A link that saves a data: address fetches nothing: the link observer in its frame tells
// of it (linkSaves). A blob: address carries the origin that made it. Main thread only.
#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace qb::webhost {

class DownloadInitiators : public QWebEngineUrlRequestInterceptor {
public:
    // The frame that asked: its origin (see originOf); or the user's own address (the address
    // field), which no frame asked for.
    struct Initiator {
        std::string origin;
        bool typed = false;
    };

    explicit DownloadInitiators(QObject* parent = nullptr) : QWebEngineUrlRequestInterceptor(parent) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // The link observer of a frame of `origin` saw a link save the data: address `url`.
    void linkSaves(const QUrl& url, const std::string& origin);

    // Who asked for `url` last; none when that is not known (the engine's own request, a frame
    // of an opaque origin, one asked for too long ago).
    std::optional<Initiator> of(const QUrl& url) const;

private:
    // Requests kept: many more than pages ask for between a request and its download.
    static constexpr std::size_t kept = 64;
    void remember(const QUrl& url, Initiator who);

    std::deque<std::pair<QUrl, Initiator>> recent_;  // newest last
};

}  // namespace qb::webhost
