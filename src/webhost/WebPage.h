// A page of a web app: hands every navigation, the page script's bridge messages, the link
// observer's reports of its documents and the page's dialogs (alert, confirm, prompt) to its
// controller, and keeps the link the user last activated in it, as the link observer reports,
// and the user's actions in its window and in each of its frames.
#pragma once

#include <QWebEnginePage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "webhost/DownloadInitiators.h"
#include "webhost/FrameActions.h"
#include "webhost/PageDialogs.h"
#include "webhost/UserActions.h"

namespace qb::webhost {

class WebWindowController;

class WebPage : public QWebEnginePage {
public:
    WebPage(QWebEngineProfile* profile, WebWindowController* controller, QObject* parent = nullptr);

    // Whether `address` (an engine address, see engineAddress) is the link the user last
    // activated in this page, no longer ago than a user action lasts (UserActions::lifespan).
    // The link is forgotten either way, so it counts once.
    bool takeActivatedLink(const std::string& address);
    // Whether the top document of this page started the navigation to `address` (an address of
    // another scheme) itself, as the link observer reports. Forgotten either way.
    bool takeOwnNavigation(const std::string& address);

    // The user's actions in this page's window; a window the user's action in its opener opened
    // starts with that action.
    UserActions& userActions() { return actions_; }
    // The user's presses in the frames of this page (the controller tells of those its view
    // receives).
    FrameActions& frameActions() { return frames_; }
    // Whether the frame that asked for a download has a fresh press of its own left to save the
    // file with (see FrameActions); the user's own address, their fresh action in the window.
    // It is spent then.
    bool takeActionForDownload(const DownloadInitiators::Initiator& who);
    // Whether a fresh action of the user is left to give a new window the keyboard; spent then.
    bool takeActionForWindow() { return actions_.take(windowSpent_); }

    // Whether a dialog of this page is running: the page must outlive it.
    bool inDialog() const { return dialogs_ > 0; }
    // Runs `then` once the running dialog has ended and the engine's call returns (at once
    // without one).
    void afterDialog(std::function<void()> then);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    PageDialogs::Answer dialog(PageDialogs::Kind kind, const QString& message, const QString& text);

    WebWindowController* controller_;
    std::string activatedLink_;
    std::chrono::steady_clock::time_point activatedAt_{};
    std::string navigatingTo_;
    std::chrono::steady_clock::time_point navigatingAt_{};
    UserActions actions_;
    std::uint64_t downloadSpent_ = 0, windowSpent_ = 0;
    FrameActions frames_;
    int dialogs_ = 0;
    std::function<void()> afterDialog_;
};

}  // namespace qb::webhost
