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

QUrl LinkRouter::spendingAddress() const { return QUrl("about:blank#quillbay-spend-" + token_); }

void LinkRouter::observeLinks(QWebEngineProfile* profile) const {
    addFrameScript(profile, "quillbay-links", QWebEngineScript::ApplicationWorld,
                   PageScript::linkObserver(token_.toStdString()));
}

void LinkRouter::watchBlank(WebPage* page) const {
    page->runJavaScript(QString::fromStdString(PageScript::blankWatch(token_.toStdString())),
                        QWebEngineScript::ApplicationWorld);
}

bool LinkRouter::allows(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    const std::string target = engineAddress(url);
    // Every main-frame navigation uses up the page's last reports, matching or not: a link that
    // led nowhere cannot lend itself to a later script.
    const bool clickedLink = isMainFrame && page->takeActivatedLink(target);
    const bool ownNavigation = isMainFrame && page->takeOwnNavigation(target);
    const bool userLink = clickedLink && type == QWebEnginePage::NavigationTypeLinkClicked;
    const LinkDecision decision = NavigationPolicy::decideLink(
        setup_.identity.homeURL, target, false, isMainFrame,
        userLink ? LinkActivation::userLink : LinkActivation::scriptOrRedirect);
    if (decision != LinkDecision::openExternally) return true;
    if (target.empty()) return true;
    // A web address gets here only as the user's link; another scheme only when the engine saw
    // a user action in the frame (unless the page lets every scheme through), which is spent
    // whether or not it hands off, so the frame cannot ask again on the strength of it.
    if (isWebScheme(schemeOf(target))) {
        handOffFromPage(target, userLink);
        return false;
    }
    const bool engineSawAction =
        page->settings()->unknownUrlSchemePolicy() != QWebEngineSettings::AllowAllUnknownUrlSchemes;
    if (engineSawAction) spendUserAction(page);
    // The engine lets a frame move the top document on the top document's user action: only
    // what the top document starts itself may use that.
    handOffFromPage(target, engineSawAction && (!isMainFrame || ownNavigation));
    return false;
}

bool LinkRouter::isSpending(const QUrl& url) const { return url == spendingAddress(); }

void LinkRouter::spendUserAction(WebPage* page) const {
    // Opening a window uses up the user action in the whole frame tree of the page, as it does
    // in browsers so that one click opens one popup; the request is then dropped (isSpending).
    // From the observer's world, where the page cannot see or stop it.
    page->runJavaScript("window.open('" + spendingAddress().toString() + "', '_blank'); true",
                        QWebEngineScript::ApplicationWorld);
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
        if (!userActivated || !actions_.take(spentAction_)) return;
    }
    offer(url);
}

}  // namespace qb::webhost
