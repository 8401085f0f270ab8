// Where the navigations of a web app's pages go: into the page, or to another program of the
// desktop. Decides with the core's link policy on what the engine tells of each navigation and
// of the user's actions, and hands addresses to the desktop. Main thread only.
//
// The engine reports a script's navigation as a clicked link too, so a link counts as the
// user's only when the page's link observer (PageScript::linkObserver, in a world of its own)
// reported a real click on that very link, no longer ago than a user action lasts. Addresses of
// other programs' schemes reach the host from a page only while the frame that asks holds a
// user action of its own, as the engine keeps them for a browser's transient activation (the
// profile lets the engine pass them on only then); the router then spends the page's user
// actions, so one action hands off at most one of them and an action in one frame never lends
// itself to another. The engine lets a frame move the top document on the top document's
// action, so the top document's address goes only when the observer saw the top document
// start that navigation itself. A blank popup keeps the user action that opened it only as
// long as a user action lasts.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/navigation/NavigationPolicy.h"
#include "webhost/HostSetup.h"
#include "webhost/UserActions.h"

class QWebEngineProfile;

namespace qb::webhost {

class WebPage;

class LinkRouter {
public:
    explicit LinkRouter(const HostSetup& setup);

    // Gives every page of the profile the link observer with this router's token.
    void observeLinks(QWebEngineProfile* profile) const;
    // Whether a link report carries this router's token (a page cannot know it).
    bool isOwnToken(const QString& token) const { return token == token_; }
    // Has the page report, with this router's token, when its document (a new window's blank
    // first one) is filled in by a script (PageScript::blankWatch).
    void watchBlank(WebPage* page) const;

    // A user action (UserActions::counts) in one of the app's windows.
    void userActed() { actions_.acted(); }
    // The user's actions in all of the app's windows.
    const UserActions& actions() const { return actions_; }
    // When the last was; the clock's epoch before any.
    UserActions::Clock::time_point lastAction() const { return actions_.last(); }

    // Whether a page's request of a new window is the router spending that page's user action
    // (it asks for no window).
    bool isSpending(const QUrl& url) const;

    // Whether a navigation of a page loads; an address for the desktop is handed off here and
    // does not load.
    bool allows(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);

    // The decision for a page's request of a new window; an address for the desktop is handed
    // off here.
    LinkDecision newWindow(const QUrl& url, bool userInitiated);

    // An address the user typed into the address field: true when it loads in the window,
    // false when it went to the desktop.
    bool typed(const std::string& url);

    // The user's own command (the address field, "open in browser"): the address goes to the
    // desktop unless it names something on this computer.
    void offer(const std::string& url);
    // A page's hand-off: web addresses go (the caller decided they are the user's links);
    // other schemes only when `userActivated` and the user has acted since the last one.
    void handOffFromPage(const std::string& url, bool userActivated);
    // Uses up the user action the engine holds for the page's frames: a frame then needs a new
    // action in it before the engine lets it ask for another program's address again.
    void spendUserAction(WebPage* page) const;

    // Runs when the desktop could not take an address (the address, and why).
    std::function<void(const std::string& url, const std::string& why)> onFailure;

private:
    // The address of the window spendUserAction asks for: about:blank with the token.
    QUrl spendingAddress() const;

    const HostSetup& setup_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for answers that come late
    QString token_;
    UserActions actions_;
    std::uint64_t spentAction_ = 0;  // the action the last hand-off of another scheme used
};

}  // namespace qb::webhost
