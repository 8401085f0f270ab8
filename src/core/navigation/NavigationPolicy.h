// Where a web app's navigations go: in its window, in a popup of its own, or to the system.
// Pure decisions on address texts; the web-app host acts on them.
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace qb {

enum class LinkDecision {
    loadInPlace,     // load in the window the navigation targets
    openExternally,  // hand the address to the system (default browser or the scheme's app)
    openPopup,       // open in a popup window of the web app
    deferPopup,      // open an empty popup now, decide once its first address is known
};

enum class LinkActivation {
    userLink,          // a link the user activated
    scriptOrRedirect,  // script, form, redirect, reload, history
};

enum class PopupFollowUp {
    waiting,         // the popup has no real address yet
    keep,            // the popup stays a popup of the web app
    openExternally,  // close the popup and hand its address to the system
};

namespace NavigationPolicy {

// Schemes only the web view itself handles (lower-case).
inline constexpr std::array<std::string_view, 5> webViewSchemes{"about", "blob", "data", "javascript", "srcdoc"};

// True when `lowerScheme` is one of webViewSchemes.
bool isWebViewScheme(std::string_view lowerScheme);

// The decision for a navigation of the web app whose home address is `appURL` to
// `targetURL` (trimmed first). A target that does not parse as an address loads in place.
LinkDecision decideLink(std::string_view appURL, std::string_view targetURL, bool newWindow, bool mainFrame,
                        LinkActivation activation);

// What to do with a popup once it navigates to `targetURL`; depends on the target alone.
PopupFollowUp decidePopupNavigation(std::string_view appURL, std::string_view targetURL);

// True for the empty text and for "about:blank" (any case), also followed by "/" alone or by
// a query or fragment.
bool isBlankNavigation(std::string_view text);

// True for sign-in pages of the known identity providers and of OAuth authorisation requests.
bool isAuthNavigation(std::string_view text);

// True when both addresses have a host and the hosts differ once lower-cased and stripped of
// one leading "www.", in their ASCII form (UTS #46: "bücher.example" is "xn--bcher-kva.example").
// Other subdomains count as other sites.
bool isOffSite(std::string_view appURL, std::string_view targetURL);

// True when `url` is of the web app's own origin: both are http or https addresses with a host,
// of the same scheme, host (compared whole, without case; "www." is part of it) and port (80
// and 443 when none is written).
bool isOwnOrigin(std::string_view appURL, std::string_view url);

// Whether to hand `url` (fully percent-encoded text) to the system: false when it does not
// parse, has no scheme, or has a scheme the web view handles; otherwise hasHandler(url).
bool shouldOfferToSystem(std::string_view url, const std::function<bool(std::string_view)>& hasHandler);

}  // namespace NavigationPolicy
}  // namespace qb
