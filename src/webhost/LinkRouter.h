// Where the navigations of a web app's pages go: into the page, or to another program of the
// desktop. Decides with the core's link policy on the engine's navigation information and
// hands addresses to the desktop. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

#include <string>

#include "core/navigation/NavigationPolicy.h"
#include "webhost/HostSetup.h"

class QUrl;

namespace qb::webhost {

class LinkRouter {
public:
    explicit LinkRouter(const HostSetup& setup);

    // A real press of a key or a button (or a touch) in one of the app's windows.
    void userActed();

    // Whether a navigation of a page (not a popup's first address) loads; when the policy
    // sends it to the desktop it is handed off here and does not load.
    bool allows(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);

    // The decision for a page's request of a new window; a request for the desktop is handed
    // off here.
    LinkDecision newWindow(const QUrl& url, bool userInitiated);

    // An address typed into the address field: true when it loads in the window, false when
    // it went to the desktop.
    bool typed(const std::string& url);

    // Hands an address to the desktop. Web addresses go when the policy says so; other schemes
    // only after a user's action, and addresses of this computer (file: and the like) never.
    void handOff(const std::string& url, bool userActivated);

private:
    bool recentGesture() const;

    const HostSetup& setup_;
    QElapsedTimer sinceGesture_;
};

}  // namespace qb::webhost
