// The web app's main window, menus and key commands; see WebWindowController.h.
#include "webhost/WebWindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <chrono>
#include <string>

#include "core/navigation/TitleBadge.h"
#include "core/paths/QuillbayPaths.h"
#include "core/url/Url.h"
#include "core/webpage/PageScript.h"
#include "ui/chrome/SlimBar.h"
#include "ui/chrome/SlimWindowHost.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "webhost/AppChrome.h"
#include "webhost/ConfigWatch.h"
#include "webhost/DownloadInitiators.h"
#include "webhost/Downloads.h"
#include "webhost/EngineAddress.h"
#include "webhost/WebPage.h"
#include "webhost/WindowNotices.h"

namespace qb::webhost {

namespace {

// The engine reports the address (with or without its scheme and final "/") as the title of
// a page without one: that is no title.
// The address as the field shows it: whole and encoded, empty without a page.
QString shownAddress(const QUrl& url) { return url.isEmpty() ? QString() : url.toString(QUrl::FullyEncoded); }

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
    : setup_(std::move(setup)),
      profile_(profile),
      router_(setup_),
      dialogs_(setup_.identity.name),
      popups_(setup_, profile, router_, dialogs_, this),
      bridge_(setup_) {
    const QuillbayConfig config = PageScript::loadConfig(setup_.folders);
    const bool slim = config.general.windowChrome == WindowChrome::slim;

    window_ = new QMainWindow;
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    window_->setWindowTitle(QString::fromStdString(setup_.identity.name));
    window_->resize(AppChrome::mainWidth, AppChrome::mainHeightStandard + (slim ? AppChrome::slimBarHeight : 0));
    ui::WindowChromeInstaller::markPresized(window_);

    page_ = new WebPage(profile_, this, this);
    view_ = new QWebEngineView;
    view_->setPage(page_);
    address_ = new QLineEdit;
    address_->setPlaceholderText("Address");
    address_->hide();
    connect(address_, &QLineEdit::returnPressed, this, [this] { commitAddress(); });
    // While it shows, the field follows the page (back, forward, a link), until the user types.
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (address_->isVisible() && !address_->isModified()) address_->setText(shownAddress(url));
    });

    router_.observeLinks(profile_);
    router_.onFailure = [this](const std::string& url, const std::string& why) { reportHandOffFailure(url, why); };
    downloads_ = new Downloads(setup_.folders.home, this);
    initiators_ = new DownloadInitiators(this);
    profile_->setUrlRequestInterceptor(initiators_);
    notices_ = new WindowNotices(setup_.identity.name, window_, this);
    popups_.onRefused = [this](const std::string& subject, const std::string& why) {
        if (!tornDown_) notices_->say("A window the page opened was refused", subject, why);
    };
    connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) { titleChanged(title); });
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        if (!tornDown_) popups_.requested(request, page_);
    });
    connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] { window_->close(); });
    connect(profile_, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        if (!tornDown_) downloadRequested(download);
    });

    installWindowKeys();
    installContent(slim);
    configWatch_ = new ConfigWatch(QString::fromStdString(QuillbayPaths::configFile(setup_.folders)),
                                   [this] { configChanged(); }, this);

    AppChrome::centre(window_);
    window_->installEventFilter(this);
    qApp->installEventFilter(this);
}

WebWindowController::~WebWindowController() {
    qApp->removeEventFilter(this);
    profile_->setUrlRequestInterceptor(nullptr);  // the profile outlives the controller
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
    // The desktop's bus waits until the page has loaded, or a while when it does not finish.
    connect(page_, &QWebEnginePage::loadFinished, this, [this] { settle(); }, Qt::SingleShotConnection);
    QTimer::singleShot(settleLimitMs, this, [this] { settle(); });
}

void WebWindowController::settle() {
    if (settled_ || tornDown_) return;
    settled_ = true;
    if (setup_.ports.badge != nullptr && heldBadge_) setup_.ports.badge->setCount(*heldBadge_);
    heldBadge_.reset();
}

void WebWindowController::raiseWindow() {
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool WebWindowController::isSlim() const { return slimHost_ != nullptr && window_->centralWidget() == slimHost_; }

std::size_t WebWindowController::downloadsInProgress() const { return downloads_->inProgress(); }

void WebWindowController::installContent(bool slim) {
    // A switch of a window on screen keeps where its outer edges are (a tile, say): the window
    // manager's frame comes out of it or gives its room back to the content.
    const bool switching = window_->isVisible() && window_->windowState() == Qt::WindowNoState;
    // Qt can keep the margins of a frame the window had before: a frameless window is its frame.
    const bool frameless = window_->windowFlags().testFlag(Qt::FramelessWindowHint);
    const QRect outer = frameless ? window_->geometry() : window_->frameGeometry();
    // A window that gets the manager's frame comes back smaller than the tile until the manager
    // has framed it.
    const bool framing = switching && !slim && frameless;
    if (QWidget* current = window_->centralWidget()) {
        window_->takeCentralWidget();
        current->setParent(nullptr);
        if (current != slimHost_) current->deleteLater();  // the old plain container
    }
    view_->setParent(nullptr);
    address_->setParent(nullptr);
    if (slim) {
        ui::WindowChromeInstaller::applySlim(window_);
        const std::string hotkey = AppChrome::hotkeyLabel(setup_);
        if (slimHost_ == nullptr) slimHost_ = AppChrome::makeSlimHost(setup_, hotkey, nullptr);
        slimHost_->bar()->setHotkey(hotkey);
        slimHost_->embed(view_);
        pinAddress(slimHost_->content());
        window_->setCentralWidget(slimHost_);
        plainContainer_ = nullptr;
        if (QWidget* bar = window_->menuWidget()) bar->hide();
    } else {
        if (framing) window_->setGeometry(AppChrome::placeBeforeFraming(outer));
        ui::WindowChromeInstaller::applyStandard(window_);
        plainContainer_ = new QWidget;
        auto* layout = new QVBoxLayout(plainContainer_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        pinAddress(plainContainer_);
        window_->setCentralWidget(plainContainer_);
        installMenus();
        window_->menuBar()->show();
    }
    view_->show();
    if (switching) AppChrome::keepOuterFrame(window_, outer);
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

// Close and Quit are live in every window of the app: the main window and, through
// PopupWindows, each popup.
void WebWindowController::installWindowKeys() {
    const auto live = [this](const QString& text, QKeySequence keys, auto slot) {
        auto* action = new QAction(text, window_);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    quitAction_ = live("Quit " + QString::fromStdString(setup_.identity.name), QKeySequence(Qt::CTRL | Qt::Key_Q),
                       [this] { window_->close(); });
    // In a page's dialog, Close closes the dialog's window: a page opening one dialog after the
    // other cannot keep it open.
    closeAction_ = live("Close", QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget* active = PageDialogs::ownerOf(QApplication::activeWindow())) active->close();
    });
    popups_.setWindowKeys({quitAction_, closeAction_});
    dialogs_.setWindowKeys({quitAction_, closeAction_});
}

// The menu bar of the standard chrome; the slim chrome has none, only the window keys. Made
// the first time the window wears the standard chrome.
void WebWindowController::installMenus() {
    if (window_->menuWidget() != nullptr) return;
    const QString name = QString::fromStdString(setup_.identity.name);
    QMenuBar* bar = window_->menuBar();
    auto add = [this](QMenu* menu, const QString& text, QKeySequence keys, auto slot) {
        QAction* action = menu->addAction(text);
        if (!keys.isEmpty()) {
            // Shortcuts the key commands or the page handle themselves are only shown.
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto focusedPage = [this]() -> QWebEnginePage* {
        QWidget* active = QApplication::activeWindow();
        for (const auto& popup : popups_.list()) {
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
    // Ctrl+H and Ctrl+M belong to the page (as Control keys do in browsers): Hide and Minimize
    // have no keys.
    add(app, "Hide " + name, {}, [this] { window_->showMinimized(); });
    app->addSeparator();
    app->addAction(quitAction_);
    bar->addMenu("File")->addAction(closeAction_);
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
        add(edit, text, entry.first, [focusedPage, webAction] { focusedPage()->triggerAction(webAction); });
    }
    QMenu* view = bar->addMenu("View");
    add(view, "Reload This Page", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { view_->reload(); });
    QMenu* windowMenu = bar->addMenu("Window");
    add(windowMenu, "Minimize", {}, [] {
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
        case KeyCommand::openInBrowser:
            if (const std::string address = engineAddress(url); !address.empty()) router_.offer(address);
            break;
        case KeyCommand::showAddress:
            address_->setText(shownAddress(url));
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
    // Counted as the app's widgets get them: their window has each first, as another event (a
    // second press as a press and a double click both).
    const auto* widget = !keyRepeats_.repeats(*event) && UserActions::counts(*event)
                             ? qobject_cast<const QWidget*>(watched)
                             : nullptr;
    if (widget != nullptr) {
        router_.userActed();
        // The page of the window it happened in has it too, and its frames, when it reached the
        // page's view.
        const auto acted = [widget](WebPage* page, QWebEngineView* view) {
            page->userActions().acted();
            if (widget == view || view->isAncestorOf(widget)) page->frameActions().pressed();
        };
        if (QWidget* window = widget->window(); window == window_) {
            acted(page_, view_);
        } else if (window != nullptr) {
            for (const auto& popup : popups_.list()) {
                if (popup->window == window) acted(popup->page, popup->view);
            }
        }
    }
    // Escape in the address field puts it away, and the keys go back to the page.
    if (type == QEvent::KeyPress && watched == address_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        address_->hide();
        view_->setFocus(Qt::ShortcutFocusReason);
        return true;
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
            if (PageScript::loadConfig(setup_.folders).general.windowChrome == WindowChrome::slim && isSlim()) {
                ui::WindowChromeInstaller::applySlim(window_);
            }
        } else if (type == QEvent::Close) {
            dialogs_.windowClosing(window_);
            teardown();
            if (onClose) QTimer::singleShot(0, this, [this] { if (onClose) onClose(); });
        }
    }
    return false;
}

void WebWindowController::configChanged() {
    if (tornDown_ || readingChange_) return;
    // A tile the window manager made just before the edit may still be on its way to Qt, and a
    // switch keeps where the window is: Qt catches up with the X server first. A change that
    // lands meanwhile is read below.
    readingChange_ = true;
    QGuiApplication::sync();
    readingChange_ = false;
    if (tornDown_) return;
    const bool wantsSlim = PageScript::loadConfig(setup_.folders).general.windowChrome == WindowChrome::slim;
    if (slimHost_ != nullptr) {
        if (isSlim() == wantsSlim) {
            if (isSlim()) slimHost_->bar()->setHotkey(AppChrome::hotkeyLabel(setup_));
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
    const std::optional<std::int64_t> badge = count && *count >= 1 ? count : std::nullopt;
    // The desktop's bus is reached only after the first paint.
    if (!settled_) {
        heldBadge_ = badge;
    } else if (setup_.ports.badge != nullptr) {
        setup_.ports.badge->setCount(badge);
    }
    if (title.isEmpty()) return;
    window_->setWindowTitle(title);
    if (slimHost_ != nullptr) {
        const std::string text = title.toStdString();
        slimHost_->bar()->setPageTitle(text == setup_.identity.name ? std::string() : text);
    }
}

bool WebWindowController::decideNavigation(WebPage* page, const QUrl& url, QWebEnginePage::NavigationType type,
                                           bool isMainFrame) {
    if (tornDown_) return false;
    bool loads = true;
    PopupWindows::Popup* popup = popups_.of(page);
    if (const std::optional<bool> first = popup != nullptr && isMainFrame
                                              ? popups_.firstNavigation(popup, engineAddress(url))
                                              : std::nullopt) {
        loads = *first;
    } else {
        loads = router_.allows(page, url, type, isMainFrame);
    }
    // The engine hands an accepted address of another program's scheme to the desktop itself,
    // past every check here: such an address is never accepted, only offered by the router.
    return loads && engineLoadsItself(url.scheme().toLower().toStdString());
}

bool WebWindowController::isLinkToken(const QString& token) const { return router_.isOwnToken(token); }

void WebWindowController::linkSaves(const QUrl& url, const std::string& origin) {
    if (!tornDown_) initiators_->linkSaves(url, origin);
}

void WebWindowController::documentCreated(WebPage* page, const QString& address) {
    if (!tornDown_) popups_.documentCreated(page, address);
}

void WebWindowController::filledBlank(WebPage* page) {
    if (!tornDown_) popups_.filledBlank(page);
}

PageDialogs::Answer WebWindowController::pageDialog(WebPage* page, PageDialogs::Kind kind, const QString& message,
                                                    const QString& text) {
    QWidget* window = nullptr;
    if (tornDown_) {
        // The window is gone: answered at once.
    } else if (page == page_) {
        window = window_;
    } else if (const Popup* popup = popups_.of(page); popup != nullptr && popup->shown) {
        window = popup->window;
    }
    return dialogs_.run(window, kind, message, text);
}

WebPage* WebWindowController::ownPage(const QWebEnginePage* page) const {
    if (page == nullptr) return nullptr;
    if (page == page_) return page_;
    for (const auto& popup : popups_.list()) {
        if (popup->page == page) return popup->page;
    }
    return nullptr;
}

void WebWindowController::downloadRequested(QWebEngineDownloadRequest* download) {
    if (download->state() != QWebEngineDownloadRequest::DownloadRequested) return;
    WebPage* page = ownPage(download->page());
    const std::optional<DownloadInitiators::Initiator> asker =
        page != nullptr ? initiators_->of(download->url()) : std::nullopt;
    if (asker && page->takeActionForDownload(*asker)) {
        downloads_->requested(download);
    } else {
        download->cancel();
        const std::string seconds =
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(UserActions::lifespan).count());
        // A frame of another site than the page's and the app's is told apart: the user's press
        // in the page is not its.
        const bool otherSite = asker && !asker->typed && asker->origin != originOf(page->url()) &&
                               asker->origin != originOf(QUrl(QString::fromStdString(setup_.identity.homeURL)));
        notices_->say("A download was refused", download->suggestedFileName().toStdString(),
                      otherSite ? "A part of the page from " + asker->origin + " may save a file only within " + seconds +
                                      " seconds of a click or key press in that part, one file for each."
                                : "A page may save a file only within " + seconds +
                                      " seconds of a click or key press in it, one file for each.");
    }
    // A window opened for the file alone goes, saved or not.
    if (page != nullptr) popups_.downloadStarted(page);
}

// Said like a refusal: over the window in front, without waiting for the user.
void WebWindowController::reportHandOffFailure(const std::string& url, const std::string& why) {
    if (tornDown_) return;
    notices_->say("The address could not be handed to another program", url, why);
}

void WebWindowController::teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    popups_.closeAll();
    // The file watch stays (doing nothing from now on) until the controller goes: the window
    // can close while the watch is delivering a change, since reading one waits for the X
    // server and runs the events meanwhile (a quit request that came with the change), and a
    // watch deleted under its own delivery crashes the program.
}

void WebWindowController::commitAddress() {
    const QString text = address_->text().trimmed();
    if (text.isEmpty()) return;
    const QString withScheme = text.contains("://") ? text : "https://" + text;
    const QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    const std::string target = engineAddress(url);
    if (!Url::parse(target)) return;
    if (router_.typed(target)) view_->load(url);
    address_->hide();
    view_->setFocus();
}

void WebWindowController::bridgeMessage(WebPage* page, const QUrl& origin, const QString& message) {
    if (!tornDown_) bridge_.deliver(page, origin, message);
}

}  // namespace qb::webhost
