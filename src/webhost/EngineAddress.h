// Addresses as the engine reports them, read the way the core's address parser reads them.
#pragma once

#include <string>
#include <string_view>

class QUrl;

namespace qb::webhost {

// The fully percent-encoded address, escaped for Url::parse; "" for an empty address.
std::string engineAddress(const QUrl& url);

// The origin of an address, as the engine gives a frame's: "scheme://host", with ":port" when
// the address names one; for a blob: or filesystem: address, that of the address inside it; ""
// for an origin of no host (an opaque one, "null", none).
std::string originOf(const QUrl& url);

// The lower-case scheme of an address; "" when it does not parse.
std::string schemeOf(const std::string& url);

// Schemes that name something on this computer: never handed to another program from a page.
bool isLocalScheme(std::string_view scheme);

// Schemes (lower-case) the engine loads in a page itself: http, https and the web view's own
// (about, blob, data, javascript, srcdoc). The engine passes any other to the desktop.
bool engineLoadsItself(std::string_view scheme);

}  // namespace qb::webhost
