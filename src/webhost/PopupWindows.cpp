// Popup windows of the web host; see PopupWindows.h.
#include "webhost/PopupWindows.h"

#include <QCloseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

#include "core/navigation/NavigationPolicy.h"
#include "core/webpage/PageScript.h"
#include "ui/chrome/SlimWindowHost.h"
#include "ui/chrome/WindowChromeInstaller.h"
#include "webhost/AppChrome.h"
#include "webhost/EngineAddress.h"
#include "webhost/LinkRouter.h"
#include "webhost/WebPage.h"

namespace qb::webhost {

PopupWindows::PopupWindows(const HostSetup& setup, QWebEngineProfile* profile, LinkRouter& router,
                           WebWindowController* owner)
    : setup_(setup), profile_(profile), router_(router), owner_(owner) {}

PopupWindows::~PopupWindows() { closeAll(); }

void PopupWindows::requested(QWebEngineNewWindowRequest& request) {
    if (router_.isSpending(request.requestedUrl())) return;  // no window wanted
    const LinkDecision decision = router_.newWindow(request.requestedUrl(), request.isUserInitiated());
    if (decision == LinkDecision::openExternally) return;  // no page: the opener gets no window

    const bool slim = PageScript::loadConfig(setup_.folders).general.windowChrome == WindowChrome::slim;
    auto popup = std::make_unique<Popup>();
    popup->deferred = decision == LinkDecision::deferPopup;
    popup->userInitiated = request.isUserInitiated();
    popup->actedAt = router_.lastAction();
    popup->view = new QWebEngineView;
    popup->page = new WebPage(profile_, owner_, popup->view);  // goes with its view
    popup->view->setPage(popup->page);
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
            [this](QWebEngineNewWindowRequest& next) { requested(next); });
    window->installEventFilter(this);
    AppChrome::centre(window);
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
                router_.handOffFromPage(target, popup->userInitiated && LinkRouter::Clock::now() - popup->actedAt <=
                                                                            LinkRouter::actionLifespan);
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
    QWidget* window = gone->window;
    if (window == nullptr) return;
    window->removeEventFilter(this);
    // Closed one turn later: the engine may still be inside a call of this page.
    QTimer::singleShot(0, window, [window] {
        window->close();
        window->deleteLater();
    });
}

void PopupWindows::forget(QObject* window) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [window](const auto& p) { return p->window == window; });
    if (it == popups_.end()) return;
    std::unique_ptr<Popup> gone = std::move(*it);
    popups_.erase(it);
    auto* widget = static_cast<QWidget*>(window);
    widget->removeEventFilter(this);
    widget->deleteLater();
}

void PopupWindows::closeAll() {
    std::vector<std::unique_ptr<Popup>> popups = std::move(popups_);
    popups_.clear();
    for (auto& popup : popups) {
        if (popup->window == nullptr) continue;
        popup->window->removeEventFilter(this);
        popup->window->close();
        delete popup->window.data();  // with its view and page
    }
}

bool PopupWindows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) forget(watched);
    return false;
}

}  // namespace qb::webhost
