// Who asked for a page's downloads; see DownloadInitiators.h.
#include "webhost/DownloadInitiators.h"

#include <QWebEngineUrlRequestInfo>

#include <algorithm>

#include "webhost/EngineAddress.h"

namespace qb::webhost {

void DownloadInitiators::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
    // What never becomes a download (images, scripts, a page's own fetches) is not kept; a
    // link with the download attribute asks as a top document does.
    if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame &&
        type != QWebEngineUrlRequestInfo::ResourceTypeObject)
        return;
    const std::string origin = originOf(info.initiator());
    // No initiator: the host's own load (the address field's is typed), or history and reloads,
    // which a page can start itself, or a frame of an opaque origin: nobody's press.
    const bool typed = info.initiator().isEmpty() && info.navigationType() == QWebEngineUrlRequestInfo::NavigationTypeTyped;
    if (origin.empty() && !typed) return;
    remember(info.requestUrl(), Initiator{origin, typed});
}

void DownloadInitiators::linkSaves(const QUrl& url, const std::string& origin) {
    if (!origin.empty() && url.scheme().compare("data", Qt::CaseInsensitive) == 0) remember(url, Initiator{origin, false});
}

void DownloadInitiators::remember(const QUrl& url, Initiator who) {
    recent_.emplace_back(url, std::move(who));
    if (recent_.size() > kept) recent_.pop_front();
}

std::optional<DownloadInitiators::Initiator> DownloadInitiators::of(const QUrl& url) const {
    const auto asked = std::find_if(recent_.rbegin(), recent_.rend(), [&](const auto& entry) { return entry.first == url; });
    if (asked != recent_.rend()) return asked->second;
    const QString scheme = url.scheme().toLower();
    if (scheme == "blob" || scheme == "filesystem") {
        if (std::string origin = originOf(url); !origin.empty()) return Initiator{std::move(origin), false};
    }
    return std::nullopt;
}

}  // namespace qb::webhost
