// Page hooks of the web host; see WebPage.h.
#include "webhost/WebPage.h"

#include "core/webpage/PageScript.h"
#include "webhost/EngineAddress.h"
#include "webhost/LinkRouter.h"
#include "webhost/WebWindowController.h"

namespace qb::webhost {

namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent)
    : QWebEnginePage(profile, parent), controller_(controller) {}

bool WebPage::takeActivatedLink(const std::string& address) {
    // A click the page cancelled leaves its report behind: a script's navigation to the same
    // address long after must not pass for the click.
    const bool taken = !activatedLink_.empty() && activatedLink_ == address &&
                       std::chrono::steady_clock::now() - activatedAt_ <= LinkRouter::actionLifespan;
    activatedLink_.clear();
    return taken;
}

bool WebPage::takeOwnNavigation(const std::string& address) {
    const bool taken = !navigatingTo_.empty() && navigatingTo_ == address &&
                       std::chrono::steady_clock::now() - navigatingAt_ <= LinkRouter::actionLifespan;
    navigatingTo_.clear();
    return taken;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return controller_->decideNavigation(this, url, type, isMainFrame);
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                               QString* result) {
    static const QString bridge = fromView(PageScript::bridgeMarker), link = fromView(PageScript::linkMarker),
                         navigation = fromView(PageScript::navigationMarker);
    if (message == bridge) {
        controller_->bridgeMessage(securityOrigin, defaultValue);
        return false;
    }
    if (message.startsWith(link)) {
        // Only the observer knows the token; anything else with the marker is dropped unseen.
        if (controller_->isLinkToken(message.mid(link.size()))) {
            activatedLink_ = engineAddress(QUrl(defaultValue));
            activatedAt_ = std::chrono::steady_clock::now();
        }
        return false;
    }
    if (message.startsWith(navigation)) {
        if (controller_->isLinkToken(message.mid(navigation.size()))) {
            navigatingTo_ = engineAddress(QUrl(defaultValue));
            navigatingAt_ = std::chrono::steady_clock::now();
        }
        return false;
    }
    return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}

}  // namespace qb::webhost
