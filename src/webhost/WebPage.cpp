// Page hooks of the web host; see WebPage.h.
#include "webhost/WebPage.h"

#include "core/webpage/PageScript.h"
#include "webhost/WebWindowController.h"

namespace qb::webhost {

WebPage::WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent)
    : QWebEnginePage(profile, parent), controller_(controller) {}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return controller_->decideNavigation(this, url, type, isMainFrame);
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                               QString* result) {
    static const QString marker = QString::fromUtf8(PageScript::bridgeMarker.data(),
                                                    static_cast<qsizetype>(PageScript::bridgeMarker.size()));
    if (message != marker) return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    controller_->bridgeMessage(securityOrigin, defaultValue);
    return false;
}

}  // namespace qb::webhost
