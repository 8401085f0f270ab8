// The popup windows of a web app: windows its pages open (sign-in pages, links to new windows,
// blank windows a script fills in), each with a page of the web app's profile and the chrome
// config.toml asks for. Decides a popup's first addresses and closes popups when their page,
// their window or the main window asks. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "webhost/HostSetup.h"

class QAction;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace qb::webhost {

class LinkRouter;
class WebPage;
class WebWindowController;

class PopupWindows : public QObject {
public:
    struct Popup {
        QPointer<QWidget> window;
        QWebEngineView* view = nullptr;
        WebPage* page = nullptr;
        bool deferred = false;          // opened blank; its first real address decides
        bool firstLoadPending = true;   // its first main-frame load is always allowed
        bool userInitiated = false;     // opened by a user action in the opener
        std::chrono::steady_clock::time_point actedAt{};  // the app's last user action when opened
    };

    // Pages of the popups report to `owner`; `profile` outlives this.
    PopupWindows(const HostSetup& setup, QWebEngineProfile* profile, LinkRouter& router, WebWindowController* owner);
    ~PopupWindows() override;

    // Actions whose keys act in every window of the app (Close, Quit): each popup takes them.
    void setWindowKeys(QList<QAction*> actions) { windowKeys_ = std::move(actions); }

    // Answers a page's request for a new window: a popup, or the desktop.
    void requested(QWebEngineNewWindowRequest& request);

    Popup* of(const WebPage* page) const;
    const std::vector<std::unique_ptr<Popup>>& list() const { return popups_; }

    // A main-frame navigation of a popup's page while its first address is still open: whether
    // it loads; none when the ordinary link decision applies.
    std::optional<bool> firstNavigation(Popup* popup, const std::string& target);

    // Forgets the popup and closes its window one turn later.
    void discard(Popup* popup);
    // Closes every popup at once (the main window closed).
    void closeAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* window);

    const HostSetup& setup_;
    QWebEngineProfile* profile_;
    LinkRouter& router_;
    WebWindowController* owner_;
    std::vector<std::unique_ptr<Popup>> popups_;
    QList<QAction*> windowKeys_;
};

}  // namespace qb::webhost
