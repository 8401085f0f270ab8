// Page hooks of the web host; see WebPage.h.
#include "webhost/WebPage.h"

#include "core/webpage/PageScript.h"
#include "webhost/EngineAddress.h"
#include "webhost/WebWindowController.h"

namespace qb::webhost {

namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent)
    : QWebEnginePage(profile, parent), controller_(controller) {}

bool WebPage::takeActivatedLink(const std::string& address) {
    const bool taken = !activatedLink_.empty() && activatedLink_ == address;
    activatedLink_.clear();
    return taken;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return controller_->decideNavigation(this, url, type, isMainFrame);
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                               QString* result) {
    static const QString bridge = fromView(PageScript::bridgeMarker), link = fromView(PageScript::linkMarker);
    if (message == bridge) {
        controller_->bridgeMessage(securityOrigin, defaultValue);
        return false;
    }
    if (message.startsWith(link)) {
        // Only the observer knows the token; anything else with the marker is dropped unseen.
        if (controller_->isLinkToken(message.mid(link.size()))) activatedLink_ = engineAddress(QUrl(defaultValue));
        return false;
    }
    return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}

}  // namespace qb::webhost
