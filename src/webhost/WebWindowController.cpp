// The web app's window, popups, downloads and notifications; see WebWindowController.h.
#include "webhost/WebWindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <QFile>
#include <QFileInfo>

#include "core/json/JSONReader.h"
#include "core/navigation/NavigationPolicy.h"
#include "core/navigation/TitleBadge.h"
#include "core/paths/QuillbayPaths.h"
#include "core/url/Url.h"
#include "core/webpage/PageScript.h"
#include "ui/chrome/SlimBar.h"
#include "ui/chrome/SlimWindowHost.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "webhost/ConfigWatch.h"
#include "webhost/DownloadFile.h"
#include "webhost/WebPage.h"

namespace qb::webhost {

namespace {

constexpr int mainWidth = 1100, mainHeightStandard = 760, popupWidth = 900, popupHeightStandard = 680;
constexpr int slimBarHeight = 28;
// A link counts as the user's only this soon after a real press of a key or a button.
constexpr qint64 gestureWindowMs = 1000;

// Addresses from the engine in the form the core's parser reads.
std::string engineAddress(const QUrl& url) {
    if (url.isEmpty()) return {};
    return Url::escapedForParsing(url.toString(QUrl::FullyEncoded).toStdString());
}

std::string lowerScheme(const std::string& url) {
    const std::optional<Url> parsed = Url::parse(url);
    return parsed ? parsed->scheme : std::string();
}

// Schemes that name something on this computer: never handed to another program from a page.
bool isLocalScheme(const std::string& scheme) {
    return scheme == "file" || scheme == "filesystem" || scheme == "qrc" || scheme == "chrome" ||
           scheme == "chrome-extension" || scheme == "devtools" || scheme == "view-source" || scheme == "smb" ||
           scheme == "nfs" || scheme == "sftp";
}

QString letterOf(const std::string& title) {
    const QString text = QString::fromStdString(title).trimmed();
    return text.isEmpty() ? QString() : text.left(1).toUpper();
}

// The engine reports the address (with or without its scheme and final "/") as the title of
// a page without one: that is no title.
bool isAddressTitle(const QString& title, const QUrl& url) {
    if (url.isEmpty()) return false;
    for (QString form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()}) {
        if (title == form) return true;
        if (const qsizetype scheme = form.indexOf("://"); scheme >= 0) form.remove(0, scheme + 3);
        if (form.endsWith('/')) form.chop(1);
        if (title == form) return true;
    }
    return false;
}

}  // namespace

WebWindowController::WebWindowController(HostSetup setup, QWebEngineProfile* profile)
    : setup_(std::move(setup)), profile_(profile) {
    const QuillbayConfig config = PageScript::loadConfig(setup_.home);
    const bool slim = config.general.windowChrome == WindowChrome::slim;

    window_ = new QMainWindow;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(QString::fromStdString(setup_.identity.name));
    window_->resize(mainWidth, mainHeightStandard + (slim ? slimBarHeight : 0));
    ui::WindowChromeInstaller::markPresized(window_);

    page_ = new WebPage(profile_, this, this);
    view_ = new QWebEngineView;
    view_->setPage(page_);
    address_ = new QLineEdit;
    address_->setPlaceholderText("Address");
    address_->hide();
    connect(address_, &QLineEdit::returnPressed, this, [this] { commitAddress(); });

    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) { titleChanged(title); });
    connect(page_, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { newWindowRequested(request); });
    connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] { closeRequested(page_); });
    connect(profile_, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) { downloadRequested(download); });

    installMenus();
    installContent(slim);
    configWatch_ = new ConfigWatch(QString::fromStdString(QuillbayPaths::configFile(setup_.home)),
                                   [this] { configChanged(); }, this);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window_->move(frame.topLeft());
    }
    window_->installEventFilter(this);
    qApp->installEventFilter(this);
}

WebWindowController::~WebWindowController() {
    qApp->removeEventFilter(this);
    teardown();
    if (slimHost_ != nullptr && window_->centralWidget() != slimHost_) delete slimHost_;  // kept for a switch back
    delete window_;
}

void WebWindowController::start() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (isSlim()) {
        QTimer::singleShot(0, this, [this] {
            if (isSlim()) ui::WindowChromeInstaller::applySlim(window_);
        });
    }
    view_->load(QUrl(QString::fromStdString(setup_.identity.homeURL)));
}

void WebWindowController::raiseWindow() {
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool WebWindowController::isSlim() const { return slimHost_ != nullptr && window_->centralWidget() == slimHost_; }

QString WebWindowController::hotkeyLabel() const {
    return QString::fromStdString(PageScript::savedHotkey(PageScript::loadConfig(setup_.home), setup_.identity.slug,
                                                          setup_.identity.bundleIdentifier));
}

QWidget* WebWindowController::makeSlimHost(QWidget* parent) {
    auto* host = new ui::SlimWindowHost(parent);
    host->bar()->setAppName(setup_.identity.name);
    host->bar()->setMark(ui::SlimMark::letter(letterOf(setup_.identity.name).toStdString()));
    host->bar()->setHotkey(hotkeyLabel().toStdString());
    return host;
}

// Moves the web view (and the address field) into the slim host or a plain container and
// gives the window the matching chrome; the page stays loaded.
void WebWindowController::installContent(bool slim) {
    if (QWidget* current = window_->centralWidget()) {
        window_->takeCentralWidget();
        current->setParent(nullptr);
        if (current != slimHost_) current->deleteLater();  // the old plain container
    }
    view_->setParent(nullptr);
    address_->setParent(nullptr);
    if (slim) {
        ui::WindowChromeInstaller::applySlim(window_);
        if (slimHost_ == nullptr) slimHost_ = static_cast<ui::SlimWindowHost*>(makeSlimHost(nullptr));
        slimHost_->bar()->setHotkey(hotkeyLabel().toStdString());
        slimHost_->embed(view_);
        pinAddress(slimHost_->content());
        window_->setCentralWidget(slimHost_);
        plainContainer_ = nullptr;
        window_->menuBar()->hide();
    } else {
        ui::WindowChromeInstaller::applyStandard(window_);
        plainContainer_ = new QWidget;
        auto* layout = new QVBoxLayout(plainContainer_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        pinAddress(plainContainer_);
        window_->setCentralWidget(plainContainer_);
        window_->menuBar()->show();
    }
    view_->show();
}

// The address field floats over the top of the page: 8 down, 76 from the left, 16 from the
// right, 28 high.
void WebWindowController::pinAddress(QWidget* container) {
    address_->setParent(container);
    address_->setProperty("qbPinned", true);
    container->installEventFilter(this);
    address_->setGeometry(76, 8, std::max(0, container->width() - 76 - 16), 28);
    address_->raise();
}

void WebWindowController::installMenus() {
    const QString name = QString::fromStdString(setup_.identity.name);
    QMenuBar* bar = window_->menuBar();
    auto add = [this](QMenu* menu, const QString& text, QKeySequence keys, auto slot, bool live = true) {
        QAction* action = menu->addAction(text);
        if (!keys.isEmpty()) {
            action->setShortcut(keys);
            // Shortcuts the key commands or the page handle themselves are only shown.
            action->setShortcutContext(live ? Qt::WindowShortcut : Qt::WidgetShortcut);
            if (live) window_->addAction(action);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto focusedPage = [this]() -> QWebEnginePage* {
        QWidget* active = QApplication::activeWindow();
        for (const auto& popup : popups_) {
            if (popup->window == active) return popup->page;
        }
        return page_;
    };
    QMenu* app = bar->addMenu(name);
    add(app, "About " + name, {}, [this, name] {
        QMessageBox about(QMessageBox::NoIcon, name, name, QMessageBox::Ok, window_);
        about.setTextFormat(Qt::PlainText);
        about.setInformativeText(QString::fromStdString(setup_.identity.homeURL));
        about.exec();
    });
    app->addSeparator();
    add(app, "Hide " + name, QKeySequence(Qt::CTRL | Qt::Key_H), [this] { window_->showMinimized(); });
    app->addSeparator();
    add(app, "Quit " + name, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { window_->close(); });
    QMenu* file = bar->addMenu("File");
    add(file, "Close", QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget* active = QApplication::activeWindow()) active->close();
    });
    QMenu* edit = bar->addMenu("Edit");
    const std::pair<const char*, std::pair<QKeySequence, QWebEnginePage::WebAction>> edits[] = {
        {"Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z), QWebEnginePage::Undo}},
        {"Redo", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QWebEnginePage::Redo}},
        {nullptr, {}},
        {"Cut", {QKeySequence(Qt::CTRL | Qt::Key_X), QWebEnginePage::Cut}},
        {"Copy", {QKeySequence(Qt::CTRL | Qt::Key_C), QWebEnginePage::Copy}},
        {"Paste", {QKeySequence(Qt::CTRL | Qt::Key_V), QWebEnginePage::Paste}},
        {"Select All", {QKeySequence(Qt::CTRL | Qt::Key_A), QWebEnginePage::SelectAll}},
    };
    for (const auto& [text, entry] : edits) {
        if (text == nullptr) {
            edit->addSeparator();
            continue;
        }
        const QWebEnginePage::WebAction webAction = entry.second;
        add(edit, text, entry.first, [focusedPage, webAction] { focusedPage()->triggerAction(webAction); }, false);
    }
    QMenu* view = bar->addMenu("View");
    add(view, "Reload This Page", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { view_->reload(); }, false);
    QMenu* windowMenu = bar->addMenu("Window");
    add(windowMenu, "Minimize", QKeySequence(Qt::CTRL | Qt::Key_M), [] {
        if (QWidget* active = QApplication::activeWindow()) active->showMinimized();
    });
    add(windowMenu, "Zoom", {}, [] {
        if (QWidget* active = QApplication::activeWindow())
            active->isMaximized() ? active->showNormal() : active->showMaximized();
    });
}

WebWindowController::KeyCommand WebWindowController::keyCommand(const QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const int code = key->key();
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (code == Qt::Key_C) return KeyCommand::copyAddress;
        if (code == Qt::Key_O) return KeyCommand::openInBrowser;
        return KeyCommand::none;
    }
    if (modifiers != Qt::ControlModifier) return KeyCommand::none;
    switch (code) {
        case Qt::Key_L: return KeyCommand::showAddress;
        case Qt::Key_BracketLeft: return KeyCommand::back;
        case Qt::Key_BracketRight: return KeyCommand::forward;
        case Qt::Key_R: return KeyCommand::reload;
        default: return KeyCommand::none;
    }
}

void WebWindowController::perform(KeyCommand command) {
    const QUrl url = view_->url();
    switch (command) {
        case KeyCommand::copyAddress:
            QGuiApplication::clipboard()->clear();
            if (!url.isEmpty()) QGuiApplication::clipboard()->setText(url.toString(QUrl::FullyEncoded));
            break;
        case KeyCommand::openInBrowser: {
            const std::string address = engineAddress(url);
            if (!address.empty() && setup_.ports.opener != nullptr &&
                NavigationPolicy::shouldOfferToSystem(
                    address, [this](std::string_view u) { return setup_.ports.opener->hasHandler(std::string(u)); })) {
                setup_.ports.opener->open(address);
            }
            break;
        }
        case KeyCommand::showAddress:
            address_->setText(url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded));
            address_->show();
            address_->raise();
            address_->setFocus(Qt::ShortcutFocusReason);
            address_->selectAll();
            break;
        case KeyCommand::back: view_->back(); break;
        case KeyCommand::forward: view_->forward(); break;
        case KeyCommand::reload: view_->reload(); break;
        case KeyCommand::none: break;
    }
}

bool WebWindowController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::TouchBegin) {
        sinceGesture_.restart();
    }
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && !tornDown_ &&
        QApplication::activeWindow() == window_) {
        const KeyCommand command = keyCommand(static_cast<QKeyEvent*>(event));
        if (command != KeyCommand::none) {
            event->accept();
            if (type == QEvent::KeyPress) perform(command);
            return true;
        }
    }
    if (type == QEvent::Resize && address_ != nullptr && watched == address_->parent()) {
        const auto* container = static_cast<QWidget*>(watched);
        address_->setGeometry(76, 8, std::max(0, container->width() - 76 - 16), 28);
    }
    if (watched == window_) {
        if (type == QEvent::WindowActivate && !tornDown_) {
            if (PageScript::loadConfig(setup_.home).general.windowChrome == WindowChrome::slim && isSlim()) {
                ui::WindowChromeInstaller::applySlim(window_);
            }
        } else if (type == QEvent::Close) {
            teardown();
            if (onClose) QTimer::singleShot(0, this, [this] { if (onClose) onClose(); });
        }
        return false;
    }
    if (type == QEvent::Close) {
        for (const auto& popup : popups_) {
            if (popup->window == watched) {
                forgetPopup(watched);
                break;
            }
        }
    }
    return false;
}

void WebWindowController::configChanged() {
    if (tornDown_) return;
    const bool wantsSlim = PageScript::loadConfig(setup_.home).general.windowChrome == WindowChrome::slim;
    if (slimHost_ != nullptr) {
        if (isSlim() == wantsSlim) {
            if (isSlim()) slimHost_->bar()->setHotkey(hotkeyLabel().toStdString());
        } else {
            installContent(wantsSlim);
        }
    } else if (wantsSlim) {
        installContent(true);
    }
}

void WebWindowController::titleChanged(const QString& rawTitle) {
    const bool address = isAddressTitle(rawTitle, page_->url()) || isAddressTitle(rawTitle, page_->requestedUrl());
    const QString title = address ? QString() : rawTitle;
    const std::optional<std::int64_t> count = NavigationPolicy::badgeCount(title.toStdString());
    if (setup_.ports.badge != nullptr) setup_.ports.badge->setCount(count && *count >= 1 ? count : std::nullopt);
    if (title.isEmpty()) return;
    window_->setWindowTitle(title);
    if (slimHost_ != nullptr) {
        const std::string text = title.toStdString();
        slimHost_->bar()->setPageTitle(text == setup_.identity.name ? std::string() : text);
    }
}

bool WebWindowController::recentGesture() const {
    return sinceGesture_.isValid() && sinceGesture_.elapsed() <= gestureWindowMs;
}

WebWindowController::Popup* WebWindowController::popupOf(const WebPage* page) const {
    for (const auto& popup : popups_) {
        if (popup->page == page) return popup.get();
    }
    return nullptr;
}

bool WebWindowController::decideNavigation(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type,
                                           bool isMainFrame) {
    if (tornDown_) return false;
    const std::string target = engineAddress(url);
    if (Popup* popup = popupOf(page); popup != nullptr && isMainFrame) {
        if (popup->deferred) {
            switch (NavigationPolicy::decidePopupNavigation(setup_.identity.homeURL, target)) {
                case PopupFollowUp::waiting: return true;
                case PopupFollowUp::keep:
                    popup->deferred = false;
                    popup->firstLoadPending = false;
                    return true;
                case PopupFollowUp::openExternally:
                    openExternally(target, popup->userInitiated);
                    discardPopup(popup);
                    return false;
            }
        }
        if (popup->firstLoadPending) {
            // A sign-in popup's first page loads wherever it is.
            popup->firstLoadPending = false;
            const std::string scheme = lowerScheme(target);
            if (scheme == "http" || scheme == "https" || NavigationPolicy::isWebViewScheme(scheme)) return true;
        }
    }
    const bool userLink = type == QWebEnginePage::NavigationTypeLinkClicked && recentGesture();
    const LinkDecision decision = NavigationPolicy::decideLink(
        setup_.identity.homeURL, target, false, isMainFrame,
        userLink ? LinkActivation::userLink : LinkActivation::scriptOrRedirect);
    if (decision == LinkDecision::openExternally && !target.empty()) {
        openExternally(target, userLink);
        return false;
    }
    return true;
}

// Hands an address to the desktop. Web addresses go when the policy says so; other schemes only
// after a user's action, and addresses of this computer (file: and the like) never.
void WebWindowController::openExternally(const std::string& url, bool userActivated) {
    if (setup_.ports.opener == nullptr) return;
    const std::string scheme = lowerScheme(url);
    if (isLocalScheme(scheme)) return;
    if (scheme != "http" && scheme != "https" && !userActivated) return;
    if (NavigationPolicy::shouldOfferToSystem(
            url, [this](std::string_view u) { return setup_.ports.opener->hasHandler(std::string(u)); })) {
        setup_.ports.opener->open(url);
    }
}

void WebWindowController::newWindowRequested(QWebEngineNewWindowRequest& request) {
    if (tornDown_) return;
    const std::string target = engineAddress(request.requestedUrl());
    const LinkDecision decision =
        NavigationPolicy::decideLink(setup_.identity.homeURL, target, true, true, LinkActivation::userLink);
    if (decision == LinkDecision::openExternally) {
        openExternally(target, request.isUserInitiated());
        return;  // no page: the opener gets no window
    }
    const bool slim = PageScript::loadConfig(setup_.home).general.windowChrome == WindowChrome::slim;
    auto popup = std::make_unique<Popup>();
    popup->deferred = decision == LinkDecision::deferPopup;
    popup->userInitiated = request.isUserInitiated();
    popup->view = new QWebEngineView;
    popup->page = new WebPage(profile_, this, popup->view);  // goes with its view
    popup->view->setPage(popup->page);
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromStdString(setup_.identity.name));
    window->resize(popupWidth, popupHeightStandard + (slim ? slimBarHeight : 0));
    ui::WindowChromeInstaller::markPresized(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (slim) {
        ui::WindowChromeInstaller::applySlim(window);
        QWidget* host = makeSlimHost(window);
        static_cast<ui::SlimWindowHost*>(host)->embed(popup->view);
        layout->addWidget(host);
    } else {
        ui::WindowChromeInstaller::applyStandard(window);
        layout->addWidget(popup->view);
    }
    popup->window = window;
    WebPage* page = popup->page;
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] { closeRequested(page); });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& next) { newWindowRequested(next); });
    window->installEventFilter(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    popups_.push_back(std::move(popup));
    request.openIn(page);
    window->show();
    window->raise();
    window->activateWindow();
    if (slim) {
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, this, [guard] {
            if (guard) ui::WindowChromeInstaller::applySlim(guard);
        });
    }
}

void WebWindowController::closeRequested(WebPage* page) {
    if (page == page_) {
        window_->close();
        return;
    }
    if (Popup* popup = popupOf(page)) discardPopup(popup);
}

void WebWindowController::discardPopup(Popup* popup) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [popup](const auto& p) { return p.get() == popup; });
    if (it == popups_.end()) return;
    std::unique_ptr<Popup> gone = std::move(*it);
    popups_.erase(it);
    QWidget* window = gone->window;
    if (window == nullptr) return;
    window->removeEventFilter(this);
    // Closed one turn later: the engine may still be inside a call of this page.
    QTimer::singleShot(0, window, [window] {
        window->close();
        window->deleteLater();
    });
}

void WebWindowController::forgetPopup(QObject* window) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [window](const auto& p) { return p->window == window; });
    if (it == popups_.end()) return;
    std::unique_ptr<Popup> gone = std::move(*it);
    popups_.erase(it);
    auto* widget = static_cast<QWidget*>(window);
    widget->removeEventFilter(this);
    widget->deleteLater();
}

void WebWindowController::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    std::vector<std::unique_ptr<Popup>> popups = std::move(popups_);
    popups_.clear();
    for (auto& popup : popups) {
        if (popup->window == nullptr) continue;
        popup->window->removeEventFilter(this);
        popup->window->close();
        delete popup->window.data();  // with its view and page
    }
    delete configWatch_;
    configWatch_ = nullptr;
}

void WebWindowController::commitAddress() {
    const QString text = address_->text().trimmed();
    if (text.isEmpty()) return;
    const QString withScheme = text.contains("://") ? text : "https://" + text;
    const QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    const std::string target = engineAddress(url);
    if (!Url::parse(target)) return;
    const LinkDecision decision =
        NavigationPolicy::decideLink(setup_.identity.homeURL, target, false, true, LinkActivation::userLink);
    if (decision == LinkDecision::openExternally) {
        openExternally(target, true);
    } else {
        view_->load(url);
    }
    address_->hide();
    view_->setFocus();
}

void WebWindowController::downloadRequested(QWebEngineDownloadRequest* download) {
    if (tornDown_ || download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    const std::string folder = setup_.home + "/Downloads";
    const std::optional<std::string> path = DownloadFile::reserve(folder, download->suggestedFileName().toStdString());
    if (!path) {
        download->cancel();
        return;
    }
    const QFileInfo file(QString::fromStdString(*path));
    download->setDownloadDirectory(file.absolutePath());
    download->setDownloadFileName(file.fileName());
    downloads_.insert(download);
    const QString reserved = file.absoluteFilePath();
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, download, reserved](QWebEngineDownloadRequest::DownloadState state) {
                if (state == QWebEngineDownloadRequest::DownloadCompleted ||
                    state == QWebEngineDownloadRequest::DownloadCancelled ||
                    state == QWebEngineDownloadRequest::DownloadInterrupted) {
                    downloads_.erase(download);
                }
                // A failed download leaves no empty file behind.
                if ((state == QWebEngineDownloadRequest::DownloadCancelled ||
                     state == QWebEngineDownloadRequest::DownloadInterrupted) &&
                    QFileInfo(reserved).size() == 0) {
                    QFile::remove(reserved);
                }
            });
    connect(download, &QObject::destroyed, this, [this, download] { downloads_.erase(download); });
    download->accept();
}

// A notification from the page script. Only frames of the web app's own site may raise one.
void WebWindowController::bridgeMessage(const QUrl& origin, const QString& message) {
    if (tornDown_ || setup_.ports.notifier == nullptr) return;
    const std::string source = engineAddress(origin);
    const std::optional<Url> parsed = Url::parse(source);
    const std::optional<Url> home = Url::parse(setup_.identity.homeURL);
    if (!parsed || !parsed->isWebAddress() || !home || !home->hasHost()) return;
    if (NavigationPolicy::isOffSite(setup_.identity.homeURL, source)) return;
    std::string title = "Quillbay", body;
    try {
        const JSONValue value = JSONReader::parse(message.toStdString());
        if (value.objectValue() == nullptr) return;
        if (const JSONValue* t = value.find("title"); t != nullptr && t->stringValue() != nullptr) title = *t->stringValue();
        if (const JSONValue* b = value.find("body"); b != nullptr && b->stringValue() != nullptr) body = *b->stringValue();
    } catch (...) {
        return;
    }
    setup_.ports.notifier->notify(title, body);
}

}  // namespace qb::webhost
