// Page hooks of the web host; see WebPage.h.
#include "webhost/WebPage.h"

#include <utility>

#include "core/webpage/PageScript.h"
#include "webhost/EngineAddress.h"
#include "webhost/LinkRouter.h"
#include "webhost/WebWindowController.h"

namespace qb::webhost {

namespace {

// Passes the engine's questions about a page to the controller, and sorts the page's JavaScript
// prompts into script reports and real dialogs. A report is known by the marker that opens its
// message; except for the bridge's, the rest must be a token the controller accepts. A reported
// link or navigation is kept with its time until a take method compares it and uses it up. Dialogs
// share one counter, which tells when postponed work may run.
QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent)
    : QWebEnginePage(profile, parent), controller_(controller) {}

bool WebPage::takeActionForDownload(const DownloadInitiators::Initiator& who) {
    // `downloadSpent_` is separate from `windowSpent_`, so one action can allow both a download
    // and a window's keyboard focus.
    return who.typed ? actions_.take(downloadSpent_) : frames_.takeForDownload(who.origin);
}

bool WebPage::takeActivatedLink(const std::string& address) {
    // A click the page cancelled leaves its report behind: a script's navigation to the same
    // address long after must not pass for the click.
    const bool taken = !activatedLink_.empty() && activatedLink_ == address &&
                       std::chrono::steady_clock::now() - activatedAt_ <= UserActions::lifespan;
    // Cleared on a mismatch too: after a report for A, asking about B returns false, and so does
    // asking about A next.
    activatedLink_.clear();
    return taken;
}

bool WebPage::takeOwnNavigation(const std::string& address) {
    // With the lifespan of 5000 ms, a report 4 seconds old still matches and one 6 seconds old
    // does not.
    const bool taken = !navigatingTo_.empty() && navigatingTo_ == address &&
                       std::chrono::steady_clock::now() - navigatingAt_ <= UserActions::lifespan;
    navigatingTo_.clear();
    return taken;
}

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return controller_->decideNavigation(this, url, type, isMainFrame);
}

void WebPage::afterDialog(std::function<void()> then) {
    if (dialogs_ == 0) {
        then();
    } else {
        // There is one slot: a later call during a dialog replaces the function stored before.
        afterDialog_ = std::move(then);
    }
}

PageDialogs::Answer WebPage::dialog(PageDialogs::Kind kind, const QString& message, const QString& text) {
    // A count, not a flag: a dialog begun inside another raises it to 2, and only the outer one's
    // end brings it back to 0.
    ++dialogs_;
    const PageDialogs::Answer answer = controller_->pageDialog(this, kind, message, text);
    // The slot is emptied before the function runs, so it runs once; an afterDialog call made
    // inside it runs immediately, since the count is already 0.
    if (--dialogs_ == 0 && afterDialog_) std::exchange(afterDialog_, {})();
    return answer;
}

void WebPage::javaScriptAlert(const QUrl&, const QString& message) { dialog(PageDialogs::Kind::alert, message, {}); }

bool WebPage::javaScriptConfirm(const QUrl&, const QString& message) {
    return dialog(PageDialogs::Kind::confirm, message, {}).accepted;
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                               QString* result) {
    static const QString bridge = fromView(PageScript::bridgeMarker), link = fromView(PageScript::linkMarker),
                         navigation = fromView(PageScript::navigationMarker),
                         document = fromView(PageScript::documentMarker), filled = fromView(PageScript::filledMarker),
                         press = fromView(PageScript::pressMarker), saving = fromView(PageScript::savingMarker);
    if (message == bridge) {
        controller_->bridgeMessage(this, securityOrigin, defaultValue);
        // False gives the calling script null, as a cancelled prompt would; no dialog is shown.
        return false;
    }
    if (message.startsWith(link)) {
        // Only the observer knows the token; anything else with the marker is dropped unseen.
        if (controller_->isLinkToken(message.mid(link.size()))) {
            // Kept in engineAddress form because takeActivatedLink compares plain strings, and its
            // callers pass that form.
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
    // The calling frame's origin is the engine's word, not the page's.
    if (message.startsWith(press)) {
        if (controller_->isLinkToken(message.mid(press.size()))) frames_.reported(originOf(securityOrigin));
        return false;
    }
    if (message.startsWith(saving)) {
        if (controller_->isLinkToken(message.mid(saving.size())))
            controller_->linkSaves(QUrl(defaultValue), originOf(securityOrigin));
        return false;
    }
    if (message.startsWith(document)) {
        if (controller_->isLinkToken(message.mid(document.size()))) controller_->documentCreated(this, defaultValue);
        return false;
    }
    if (message.startsWith(filled)) {
        if (controller_->isLinkToken(message.mid(filled.size()))) controller_->filledBlank(this);
        return false;
    }
    // Only messages without a marker get here; one with a marker but a wrong token has already
    // returned false.
    const PageDialogs::Answer answer = dialog(PageDialogs::Kind::prompt, message, defaultValue);
    // On a cancel `result` stays untouched.
    if (answer.accepted && result != nullptr) *result = answer.text;
    return answer.accepted;
}

}  // namespace qb::webhost
