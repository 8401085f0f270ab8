// Popup windows of the web host; see PopupWindows.h.
#include "webhost/PopupWindows.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>

#include "core/navigation/NavigationPolicy.h"
#include "core/webpage/PageScript.h"
#include "ui/chrome/SlimWindowHost.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "webhost/AppChrome.h"
#include "webhost/EngineAddress.h"
#include "webhost/LinkRouter.h"
#include "webhost/PageDialogs.h"
#include "webhost/UserActions.h"
#include "webhost/WebPage.h"

namespace qb::webhost {

PopupWindows::PopupWindows(const HostSetup& setup, QWebEngineProfile* profile, LinkRouter& router,
                           PageDialogs& dialogs, WebWindowController* owner)
    : setup_(setup), profile_(profile), router_(router), dialogs_(dialogs), owner_(owner) {}

PopupWindows::~PopupWindows() { closeAll(); }

void PopupWindows::refuse(const std::string& subject, const std::string& why) {
    if (onRefused) onRefused(subject, why);
}

void PopupWindows::requested(QWebEngineNewWindowRequest& request, WebPage* opener) {
    if (router_.isSpending(request.requestedUrl())) return;  // no window wanted
    const LinkDecision decision = router_.newWindow(request.requestedUrl(), request.isUserInitiated());
    if (decision == LinkDecision::openExternally) return;  // no page: the opener gets no window

    // A request left unanswered is refused: the engine closes the window it made for it.
    const std::string address = engineAddress(request.requestedUrl());
    const std::string subject = NavigationPolicy::isBlankNavigation(address) ? "about:blank" : address;
    if (popups_.size() >= atOnce) {
        refuse(subject, std::to_string(atOnce) + " windows of " + setup_.identity.name +
                            " are open. Close one to let the page open another.");
        return;
    }
    // Counted against the opener's own actions: a click elsewhere in the app (on the notice
    // of a refused window, say) is no action in the page.
    Popup* openerPopup = opener != nullptr ? of(opener) : nullptr;
    Allowance& opens = openerPopup != nullptr ? openerPopup->opens : mainOpens_;
    const std::uint64_t action = opener != nullptr ? opener->userActions().count() : 0;
    if (opens.action != action) opens = Allowance{action, 0};
    if (opens.opened >= perAction) {
        refuse(subject, "A page may open " + std::to_string(perAction) + " windows for each click or key press.");
        return;
    }
    ++opens.opened;

    const bool slim = PageScript::loadConfig(setup_.folders).general.windowChrome == WindowChrome::slim;
    auto popup = std::make_unique<Popup>();
    popup->address = subject;
    popup->deferred = decision == LinkDecision::deferPopup;
    popup->userInitiated = request.isUserInitiated();
    popup->actedAt = router_.lastAction();
    popup->view = new QWebEngineView;
    popup->page = new WebPage(profile_, owner_, popup->view);  // goes with its view
    popup->view->setPage(popup->page);
    // The user's action in the opener, which the engine saw open this window, is the window's
    // own too: a sign-in window it opened takes the keyboard, a file it fetches is saved.
    if (opener != nullptr && popup->userInitiated && opener->userActions().fresh()) {
        popup->takesKeyboard = opener->takeActionForWindow();
        popup->page->userActions().acted(opener->userActions().last());
        popup->page->frameActions().inherit(opener->frameActions().lastOrigin(), opener->userActions().last());
    }
    if (popup->deferred) {
        // The address a script gives a blank popup decides it, whatever its scheme; the engine
        // would otherwise stop another program's scheme here, the user action being the
        // opener's.
        popup->page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    }
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString::fromStdString(setup_.identity.name));
    window->resize(AppChrome::popupWidth, AppChrome::popupHeightStandard + (slim ? AppChrome::slimBarHeight : 0));
    ui::WindowChromeInstaller::markPresized(window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (slim) {
        ui::WindowChromeInstaller::applySlim(window);
        ui::SlimWindowHost* host = AppChrome::makeSlimHost(setup_, AppChrome::hotkeyLabel(setup_), window);
        host->embed(popup->view);
        layout->addWidget(host);
    } else {
        ui::WindowChromeInstaller::applyStandard(window);
        layout->addWidget(popup->view);
    }
    window->addActions(windowKeys_);
    popup->window = window;
    WebPage* page = popup->page;
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] {
        if (Popup* closing = of(page)) discard(closing);
    });
    connect(page, &QWebEnginePage::newWindowRequested, this,
            [this, page](QWebEngineNewWindowRequest& next) { requested(next, page); });
    // Looked at again when a load ends: the engine's error page for an address that could not
    // be loaded is a document of the popup's own too. A load that ends without either (its
    // address turned into a download, and the download decides) shows nothing.
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo& info) {
        Popup* loaded = info.status() != QWebEngineLoadingInfo::LoadStartedStatus ? of(page) : nullptr;
        if (loaded == nullptr || loaded->shown) return;
        const bool document = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                              (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.isErrorPage());
        if (document) showOnceLoaded(loaded, {});
        // Ended without a document (204 No Content, stopped, failed without the error page, or
        // a download): it never shows on its own.
        if (!loaded->shown && !NavigationPolicy::isBlankNavigation(engineAddress(info.url()))) dropUnshown(loaded);
    });
    window->installEventFilter(this);
    AppChrome::centre(window);
    const bool deferred = popup->deferred;
    popups_.push_back(std::move(popup));
    request.openIn(page);
    // Off screen until its page holds a document of its own (documentCreated); refused when a
    // script fills in its blank first document meanwhile (filledBlank).
    router_.watchBlank(page);
    // A blank window its opener sends nowhere within a user action's lifespan never shows: it
    // goes rather than hold a place among the app's popups off screen.
    if (deferred) {
        QTimer::singleShot(UserActions::lifespan, this, [this, guard = QPointer<WebPage>(page)] {
            Popup* waiting = guard ? of(guard) : nullptr;
            if (waiting != nullptr && waiting->deferred && !waiting->shown) discard(waiting);
        });
    }
}

void PopupWindows::dropUnshown(Popup* popup) {
    // What the load became is told after its end: a download (downloadStarted decides), or a
    // script that wrote into the window instead (filledBlank refuses it). The window waits a
    // user action's lifespan for them, and goes unless another load has started in it meanwhile
    // (its opener sent it elsewhere).
    QTimer::singleShot(UserActions::lifespan, this, [this, guard = QPointer<WebPage>(popup->page)] {
        Popup* ended = guard ? of(guard) : nullptr;
        if (ended != nullptr && !ended->shown && !ended->deferred && !ended->page->isLoading()) discard(ended);
    });
}

void PopupWindows::show(Popup* popup) {
    popup->shown = true;
    QWidget* window = popup->window;
    const bool keyboard =
        popup->takesKeyboard && UserActions::Clock::now() - popup->actedAt <= UserActions::lifespan;
    // Shown without the user's action, it stays behind whatever the user is typing into.
    window->setAttribute(Qt::WA_ShowWithoutActivating, !keyboard);
    window->show();
    if (keyboard) {
        window->raise();
        window->activateWindow();
    }
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, this, [guard] {
            if (guard) ui::WindowChromeInstaller::applySlim(guard);
        });
    }
}

void PopupWindows::documentCreated(WebPage* page, const QString& address) {
    // Looked at one turn later: the page is inside the engine's call.
    QTimer::singleShot(0, this, [this, guard = QPointer<WebPage>(page), address] {
        if (Popup* popup = guard ? of(guard) : nullptr) showOnceLoaded(popup, address);
    });
}

void PopupWindows::showOnceLoaded(Popup* popup, const QString& expected) {
    if (popup->shown || popup->window == nullptr) return;
    const std::string held = engineAddress(popup->page->url());
    if (held.empty() || NavigationPolicy::isBlankNavigation(held)) return;
    if (!expected.isEmpty() && held != engineAddress(QUrl(expected))) return;
    show(popup);
}

void PopupWindows::filledBlank(WebPage* page) {
    Popup* popup = of(page);
    if (popup == nullptr || popup->shown) return;
    const std::string subject = popup->address;
    discard(popup);
    refuse(subject, "The page wrote into the new window itself instead of loading a page into it; such a window "
                    "cannot be shown.");
}

void PopupWindows::downloadStarted(WebPage* page) {
    if (Popup* popup = of(page); popup != nullptr && !popup->shown) discard(popup);
}

PopupWindows::Popup* PopupWindows::of(const WebPage* page) const {
    for (const auto& popup : popups_) {
        if (popup->page == page) return popup.get();
    }
    return nullptr;
}

std::optional<bool> PopupWindows::firstNavigation(Popup* popup, const std::string& target) {
    if (popup->deferred) {
        switch (NavigationPolicy::decidePopupNavigation(setup_.identity.homeURL, target)) {
            case PopupFollowUp::waiting: return true;
            case PopupFollowUp::keep:
                popup->deferred = false;
                popup->firstLoadPending = false;
                popup->page->settings()->resetUnknownUrlSchemePolicy();
                return true;
            case PopupFollowUp::openExternally:
                // The opener's user action, which opened it, lasts no longer here than anywhere.
                router_.handOffFromPage(target, popup->userInitiated && UserActions::Clock::now() - popup->actedAt <=
                                                                            UserActions::lifespan);
                discard(popup);
                return false;
        }
    }
    if (popup->firstLoadPending) {
        // A sign-in popup's first page loads wherever it is.
        popup->firstLoadPending = false;
        const std::string scheme = schemeOf(target);
        if (scheme == "http" || scheme == "https" || NavigationPolicy::isWebViewScheme(scheme)) return true;
    }
    return std::nullopt;
}

void PopupWindows::discard(Popup* popup) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [popup](const auto& p) { return p.get() == popup; });
    if (it == popups_.end()) return;
    std::unique_ptr<Popup> gone = std::move(*it);
    popups_.erase(it);
    // Closed one turn later: the engine may still be inside a call of this page.
    release(std::move(gone), Gone::nextTurn);
}

void PopupWindows::forget(QObject* window) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [window](const auto& p) { return p->window == window; });
    if (it == popups_.end()) return;
    std::unique_ptr<Popup> gone = std::move(*it);
    popups_.erase(it);
    release(std::move(gone), Gone::closing);
}

void PopupWindows::closeAll() {
    std::vector<std::unique_ptr<Popup>> popups = std::move(popups_);
    popups_.clear();
    for (auto& popup : popups) release(std::move(popup), Gone::now);
}

void PopupWindows::release(std::unique_ptr<Popup> popup, Gone when) {
    QWidget* window = popup->window;
    if (window == nullptr) return;
    window->removeEventFilter(this);
    dialogs_.windowClosing(window);
    // A page whose dialog runs is inside the engine's call until the dialog's event loop
    // returns: its window (with the page) goes after that.
    if (popup->page->inDialog()) {
        window->hide();
        popup->page->afterDialog([guard = QPointer<QWidget>(window)] {
            if (guard) guard->deleteLater();
        });
        return;
    }
    switch (when) {
        case Gone::now:
            window->close();
            delete window;  // with its view and page
            break;
        case Gone::nextTurn:
            QTimer::singleShot(0, window, [window] {
                window->close();
                window->deleteLater();
            });
            break;
        case Gone::closing: window->deleteLater(); break;
    }
}

bool PopupWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) forget(watched);
    return false;
}

}  // namespace qb::webhost
