// Engine addresses for the core's parser; see EngineAddress.h.
#include "webhost/EngineAddress.h"

#include <QUrl>

#include <optional>

#include "core/navigation/NavigationPolicy.h"
#include "core/url/Url.h"

namespace qb::webhost {

// The empty address returns early, so callers can test for "" without it passing through the
// escaping.
std::string engineAddress(const QUrl& url) {
    if (url.isEmpty()) return {};
    return Url::escapedForParsing(url.toString(QUrl::FullyEncoded).toStdString());
}

// A blob: or filesystem: address carries a whole address as its path, so the function calls itself
// on that path. If the path begins with "null" instead, it has no scheme and the result is "".
std::string originOf(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == "blob" || scheme == "filesystem") return originOf(QUrl(url.path()));
    if (scheme.isEmpty() || url.host().isEmpty()) return {};
    QString origin = scheme + "://" + url.host().toLower();
    // port() is -1 when the address names none, and no default is filled in: an explicit 8443 adds
    // ":8443".
    if (url.port() >= 0) origin += ":" + QString::number(url.port());
    return origin.toStdString();
}

std::string schemeOf(const std::string& url) {
    const std::optional<Url> parsed = Url::parse(url);
    return parsed ? parsed->scheme : std::string();
}

// Matches exactly, so pass the scheme in lower case, as schemeOf gives it: "FILE" would not count
// as local.
bool isLocalScheme(std::string_view scheme) {
    return scheme == "file" || scheme == "filesystem" || scheme == "qrc" || scheme == "chrome" ||
           scheme == "chrome-extension" || scheme == "devtools" || scheme == "view-source" || scheme == "smb" ||
           scheme == "nfs" || scheme == "sftp";
}

bool engineLoadsItself(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || NavigationPolicy::isWebViewScheme(scheme);
}

}  // namespace qb::webhost
