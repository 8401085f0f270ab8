// One web app's main window and its popups: the web view with its hidden address field, the
// slim or standard chrome that config.toml asks for (switched in place when the file changes),
// key commands, title and badge, and, as the pages' owner, the link, popup, download and
// notification behaviour of a single-site app. Main thread only.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "webhost/HostIdentity.h"
#include "webhost/HostPorts.h"

class QLineEdit;
class QWebEngineDownloadRequest;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace qb::ui {
class SlimWindowHost;
}

namespace qb::webhost {

class ConfigWatch;
class WebPage;

struct HostSetup {
    HostIdentity identity;
    std::string home;  // the user's home folder: config.toml, Downloads
    HostPorts ports;
};

class WebWindowController : public QObject {
public:
    // Makes the main window (not yet loading anything) on pages of `profile`, which must
    // outlive the controller.
    WebWindowController(HostSetup setup, QWebEngineProfile* profile);
    ~WebWindowController() override;

    // Loads the home address in the main window and shows it.
    void start();
    // Brings the main window to the front (a second start of the web app).
    void raiseWindow();

    QMainWindow* window() const { return window_; }
    QWebEngineView* view() const { return view_; }
    QLineEdit* addressField() const { return address_; }
    ui::SlimWindowHost* slimHost() const { return slimHost_; }
    // True while the main window wears the slim chrome.
    bool isSlim() const;

    struct Popup {
        QPointer<QWidget> window;
        QWebEngineView* view = nullptr;
        WebPage* page = nullptr;
        bool deferred = false;          // opened blank; its first real address decides
        bool firstLoadPending = true;   // its first main-frame load is always allowed
        bool userInitiated = false;     // opened by a user action in the opener
    };
    const std::vector<std::unique_ptr<Popup>>& popups() const { return popups_; }
    std::size_t downloadsInProgress() const { return downloads_.size(); }

    // Runs after the main window closed and everything was torn down.
    std::function<void()> onClose;

    // Called by the pages.
    bool decideNavigation(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame);
    void bridgeMessage(const QUrl& origin, const QString& message);
    void closeRequested(WebPage* page);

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
    void installMenus();
    void configChanged();
    void titleChanged(const QString& title);
    void newWindowRequested(QWebEngineNewWindowRequest& request);
    void downloadRequested(QWebEngineDownloadRequest* download);
    void openExternally(const std::string& url, bool userActivated);
    void discardPopup(Popup* popup);
    void forgetPopup(QObject* window);
    void teardown();
    Popup* popupOf(const WebPage* page) const;
    bool recentGesture() const;
    QWidget* makeSlimHost(QWidget* parent);
    QString hotkeyLabel() const;

    HostSetup setup_;
    QWebEngineProfile* profile_;
    QMainWindow* window_ = nullptr;
    QWebEngineView* view_ = nullptr;
    WebPage* page_ = nullptr;
    QLineEdit* address_ = nullptr;
    ui::SlimWindowHost* slimHost_ = nullptr;
    QWidget* plainContainer_ = nullptr;
    ConfigWatch* configWatch_ = nullptr;
    std::vector<std::unique_ptr<Popup>> popups_;
    std::set<QWebEngineDownloadRequest*> downloads_;
    QElapsedTimer sinceGesture_;
    bool tornDown_ = false;
};

}  // namespace qb::webhost
