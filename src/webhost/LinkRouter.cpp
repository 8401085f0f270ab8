// Navigation decisions of the web host; see LinkRouter.h.
#include "webhost/LinkRouter.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <array>

#include "core/webpage/PageScript.h"
#include "webhost/EngineAddress.h"
#include "webhost/WebPage.h"
#include "webhost/WebProfile.h"

namespace qb::webhost {

namespace {

QString randomToken() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString token;
    for (quint32 word : words) token += QString::number(word, 16).rightJustified(8, '0');
    return token;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

}  // namespace

LinkRouter::LinkRouter(const HostSetup& setup) : setup_(setup), token_(randomToken()) {}

void LinkRouter::observeLinks(QWebEngineProfile* profile) const {
    addFrameScript(profile, "quillbay-links", QWebEngineScript::ApplicationWorld,
                   PageScript::linkObserver(token_.toStdString()));
}

bool LinkRouter::allows(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    const std::string target = engineAddress(url);
    // Every main-frame navigation uses up the page's last reported link, matching or not: a
    // link that led nowhere cannot lend itself to a later script.
    const bool userLink =
        isMainFrame && page->takeActivatedLink(target) && type == QWebEnginePage::NavigationTypeLinkClicked;
    const LinkDecision decision = NavigationPolicy::decideLink(
        setup_.identity.homeURL, target, false, isMainFrame,
        userLink ? LinkActivation::userLink : LinkActivation::scriptOrRedirect);
    if (decision != LinkDecision::openExternally) return true;
    if (target.empty()) return true;
    // A web address gets here only as the user's link; another scheme only when the engine saw
    // a user action in the frame (unless the page lets every scheme through).
    const bool engineSawAction =
        page->settings()->unknownUrlSchemePolicy() != QWebEngineSettings::AllowAllUnknownUrlSchemes;
    handOffFromPage(target, isWebScheme(schemeOf(target)) ? userLink : engineSawAction);
    return false;
}

LinkDecision LinkRouter::newWindow(const QUrl& url, bool userInitiated) {
    const std::string target = engineAddress(url);
    const LinkDecision decision =
        NavigationPolicy::decideLink(setup_.identity.homeURL, target, true, true, LinkActivation::userLink);
    if (decision == LinkDecision::openExternally) handOffFromPage(target, userInitiated);
    return decision;
}

bool LinkRouter::typed(const std::string& url) {
    const LinkDecision decision =
        NavigationPolicy::decideLink(setup_.identity.homeURL, url, false, true, LinkActivation::userLink);
    if (decision != LinkDecision::openExternally) return true;
    offer(url);
    return false;
}

void LinkRouter::offer(const std::string& url) {
    if (setup_.ports.opener == nullptr || isLocalScheme(schemeOf(url))) return;
    setup_.ports.opener->offer(url, [this, alive = std::weak_ptr<bool>(alive_), url](const std::string& why) {
        if (alive.lock() && onFailure) onFailure(url, why);
    });
}

void LinkRouter::handOffFromPage(const std::string& url, bool userActivated) {
    const std::string scheme = schemeOf(url);
    if (!isWebScheme(scheme)) {
        if (!userActivated || actions_ == spentAction_) return;
        spentAction_ = actions_;
    }
    offer(url);
}

}  // namespace qb::webhost
