// One web app's main window: the web view with its hidden address field (Ctrl+L shows it with
// the page's address, which it follows until the user types; Escape or Return hides it), the
// slim or standard chrome that config.toml asks for (switched in place when the file changes),
// the standard chrome's menus, the window keys and key commands, the title and badge. As owner
// of the pages it routes their navigations (LinkRouter), popups (PopupWindows), dialogs
// (PageDialogs), downloads and notification messages, and says what it refused a page
// (WindowNotices). Main thread only.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "webhost/HostSetup.h"
#include "webhost/KeyRepeats.h"
#include "webhost/LinkRouter.h"
#include "webhost/NotificationBridge.h"
#include "webhost/PageDialogs.h"
#include "webhost/PopupWindows.h"

class QAction;
class QLineEdit;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace qb::ui {
class SlimWindowHost;
}

namespace qb::webhost {

class ConfigWatch;
class DownloadInitiators;
class Downloads;
class WebPage;
class WindowNotices;

class WebWindowController : public QObject {
public:
    // Makes the main window (not yet loading anything) on pages of `profile`, which must
    // outlive the controller.
    WebWindowController(HostSetup setup, QWebEngineProfile* profile);
    ~WebWindowController() override;

    // Shows the main window and loads the home address in it. The badge follows once the page
    // has loaded (or settleLimitMs passed), so the first paint does not wait for the bus.
    void start();
    static constexpr int settleLimitMs = 3000;
    // Brings the main window to the front (a second start of the web app).
    void raiseWindow();

    QMainWindow* window() const { return window_; }
    QWebEngineView* view() const { return view_; }
    QLineEdit* addressField() const { return address_; }
    ui::SlimWindowHost* slimHost() const { return slimHost_; }
    // True while the main window wears the slim chrome.
    bool isSlim() const;

    using Popup = PopupWindows::Popup;
    const std::vector<std::unique_ptr<Popup>>& popups() const { return popups_.list(); }
    std::size_t downloadsInProgress() const;

    // Runs after the main window closed and everything was torn down.
    std::function<void()> onClose;

    // Called by the pages.
    bool decideNavigation(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void bridgeMessage(WebPage* page, const QUrl& origin, const QString& message);
    // Whether a link report of a page's link observer is genuine.
    bool isLinkToken(const QString& token) const;
    // The link observer of a frame of `origin` saw a link save the data: address `url`.
    void linkSaves(const QUrl& url, const std::string& origin);
    // The link observer's reports: the page's top document has an address of its own (as the
    // document says); a script filled in the page's blank first document.
    void documentCreated(WebPage* page, const QString& address);
    void filledBlank(WebPage* page);
    // A dialog the page asks for, over its window; answered at once when the page has no
    // window on screen.
    PageDialogs::Answer pageDialog(WebPage* page, PageDialogs::Kind kind, const QString& message, const QString& text);

    // The commit of the address field (Return in it).
    void commitAddress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class KeyCommand { none, copyAddress, openInBrowser, showAddress, back, forward, reload };
    static KeyCommand keyCommand(const class QKeyEvent* key);
    void perform(KeyCommand command);

    void installContent(bool slim);
    void pinAddress(QWidget* container);
    void installWindowKeys();
    void installMenus();
    void configChanged();
    void titleChanged(const QString& title);
    void reportHandOffFailure(const std::string& url, const std::string& why);
    // A download goes to Downloads only on a fresh press of the user in the frame that asks
    // for it (WebPage::takeActionForDownload), one file for each press; otherwise it is refused
    // and the window says so.
    void downloadRequested(QWebEngineDownloadRequest* download);
    // The page among the app's own (the main page and the popups' pages), if it is one.
    WebPage* ownPage(const QWebEnginePage* page) const;
    void teardown();
    void settle();

    HostSetup setup_;
    QWebEngineProfile* profile_;
    LinkRouter router_;
    PageDialogs dialogs_;
    PopupWindows popups_;
    NotificationBridge bridge_;
    QMainWindow* window_ = nullptr;
    QWebEngineView* view_ = nullptr;
    WebPage* page_ = nullptr;
    QLineEdit* address_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    ui::SlimWindowHost* slimHost_ = nullptr;
    QWidget* plainContainer_ = nullptr;
    ConfigWatch* configWatch_ = nullptr;
    Downloads* downloads_ = nullptr;
    DownloadInitiators* initiators_ = nullptr;
    WindowNotices* notices_ = nullptr;
    KeyRepeats keyRepeats_;
    bool tornDown_ = false;
    bool readingChange_ = false;  // configChanged waits for the X server
    bool settled_ = false;
    std::optional<std::optional<std::int64_t>> heldBadge_;  // the count the title gave before settling
};

}  // namespace qb::webhost
