// Navigation decisions of the web host; see LinkRouter.h.
#include "webhost/LinkRouter.h"

#include <QUrl>

#include "webhost/EngineAddress.h"

namespace qb::webhost {

namespace {
// A link counts as the user's only this soon after a real press of a key or a button.
constexpr qint64 gestureWindowMs = 1000;
}  // namespace

LinkRouter::LinkRouter(const HostSetup& setup) : setup_(setup) {}

void LinkRouter::userActed() { sinceGesture_.restart(); }

bool LinkRouter::recentGesture() const {
    return sinceGesture_.isValid() && sinceGesture_.elapsed() <= gestureWindowMs;
}

bool LinkRouter::allows(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    const std::string target = engineAddress(url);
    const bool userLink = type == QWebEnginePage::NavigationTypeLinkClicked && recentGesture();
    const LinkDecision decision = NavigationPolicy::decideLink(
        setup_.identity.homeURL, target, false, isMainFrame,
        userLink ? LinkActivation::userLink : LinkActivation::scriptOrRedirect);
    if (decision == LinkDecision::openExternally && !target.empty()) {
        handOff(target, userLink);
        return false;
    }
    return true;
}

LinkDecision LinkRouter::newWindow(const QUrl& url, bool userInitiated) {
    const std::string target = engineAddress(url);
    const LinkDecision decision =
        NavigationPolicy::decideLink(setup_.identity.homeURL, target, true, true, LinkActivation::userLink);
    if (decision == LinkDecision::openExternally) handOff(target, userInitiated);
    return decision;
}

bool LinkRouter::typed(const std::string& url) {
    const LinkDecision decision =
        NavigationPolicy::decideLink(setup_.identity.homeURL, url, false, true, LinkActivation::userLink);
    if (decision != LinkDecision::openExternally) return true;
    handOff(url, true);
    return false;
}

void LinkRouter::handOff(const std::string& url, bool userActivated) {
    if (setup_.ports.opener == nullptr) return;
    const std::string scheme = schemeOf(url);
    if (isLocalScheme(scheme)) return;
    if (scheme != "http" && scheme != "https" && !userActivated) return;
    if (NavigationPolicy::shouldOfferToSystem(
            url, [this](std::string_view u) { return setup_.ports.opener->hasHandler(std::string(u)); })) {
        setup_.ports.opener->open(url);
    }
}

}  // namespace qb::webhost
