// The popup windows of a web app: windows its pages open (sign-in pages, links to new windows,
// blank windows a script sends somewhere), each with a page of the web app's profile and the
// chrome config.toml asks for. Decides a popup's first addresses and closes popups when their
// page, their window or the main window asks. Main thread only.
//
// What a page may do on its own: a page gets `perAction` windows for each user action in its
// own window (and as many before the first; a click on a notice or dialog of the host is none),
// and the app keeps `atOnce` popups at most. A window takes
// the keyboard only when the user's fresh action in its opener opened it, the first for that
// action; the others show behind. A popup shows once its page holds a document with an address
// of its own: the engine cannot paint a new window's blank first document once a script has
// filled it in (it crashes), so a popup filled in that way is refused instead, never shown. A
// popup that cannot show any more (its load ended without a document, or its blank window got
// no address within a user action's lifespan) goes, so that hidden windows never fill the app's
// `atOnce`.
// What is refused goes to onRefused.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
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
class PageDialogs;
class WebPage;
class WebWindowController;

class PopupWindows : public QObject {
public:
    static constexpr std::size_t perAction = 3;
    static constexpr std::size_t atOnce = 8;

    // The windows a page opened for its last user action.
    struct Allowance {
        std::uint64_t action = 0;  // the page's user action the count belongs to
        std::size_t opened = 0;
    };

    struct Popup {
        QPointer<QWidget> window;
        QWebEngineView* view = nullptr;
        WebPage* page = nullptr;
        std::string address;            // what its opener asked for; "about:blank" for a blank window
        bool deferred = false;          // opened blank; its first real address decides
        bool firstLoadPending = true;   // its first main-frame load is always allowed
        bool userInitiated = false;     // opened by a user action in the opener
        std::chrono::steady_clock::time_point actedAt{};  // the app's last user action when opened
        bool takesKeyboard = false;     // the first window of the user's fresh action in the opener
        bool shown = false;             // on screen: its page holds a document of its own
        Allowance opens;                // the windows its page opened
    };

    // Pages of the popups report to `owner`; `profile` outlives this.
    PopupWindows(const HostSetup& setup, QWebEngineProfile* profile, LinkRouter& router, PageDialogs& dialogs,
                 WebWindowController* owner);
    ~PopupWindows() override;

    // Actions whose keys act in every window of the app (Close, Quit): each popup takes them.
    void setWindowKeys(QList<QAction*> actions) { windowKeys_ = std::move(actions); }

    // Answers the request of `opener` for a new window: a popup, the desktop, or a refusal.
    void requested(QWebEngineNewWindowRequest& request, WebPage* opener);

    Popup* of(const WebPage* page) const;
    const std::vector<std::unique_ptr<Popup>>& list() const { return popups_; }

    // A main-frame navigation of a popup's page while its first address is still open: whether
    // it loads; none when the ordinary link decision applies.
    std::optional<bool> firstNavigation(Popup* popup, const std::string& target);

    // The link observer saw the page's top document with an address of its own (as the
    // document says): a popup still off screen shows, once the engine has the same address for
    // the page. A blank first document a script rewrote says it has its opener's address, which
    // the engine never gives the page.
    void documentCreated(WebPage* page, const QString& address);
    // A script filled in the page's blank first document: a popup still off screen is refused.
    void filledBlank(WebPage* page);
    // A navigation of the page became a download: a popup still off screen, opened for the
    // file alone, goes.
    void downloadStarted(WebPage* page);

    // Forgets the popup and closes its window one turn later.
    void discard(Popup* popup);
    // Closes every popup at once (the main window closed).
    void closeAll();

    // Runs with what was refused (an address) and why, a whole sentence.
    std::function<void(const std::string& subject, const std::string& why)> onRefused;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Gone { now, nextTurn, closing };
    void refuse(const std::string& subject, const std::string& why);
    // Shows the popup when its page holds a document with the address `expected` (any address
    // but about:blank when empty).
    void showOnceLoaded(Popup* popup, const QString& expected);
    void show(Popup* popup);
    // The popup's load ended without a document: it goes a while later, unless it shows or
    // loads again meanwhile.
    void dropUnshown(Popup* popup);
    void forget(QObject* window);
    // Takes the popup off screen and deletes its window with its view and page (at once, one
    // turn later, or as the window closes), never while a dialog of the page runs.
    void release(std::unique_ptr<Popup> popup, Gone when);

    const HostSetup& setup_;
    QWebEngineProfile* profile_;
    LinkRouter& router_;
    PageDialogs& dialogs_;
    WebWindowController* owner_;
    std::vector<std::unique_ptr<Popup>> popups_;
    QList<QAction*> windowKeys_;
    Allowance mainOpens_;  // the windows the main window's page opened
};

}  // namespace qb::webhost
