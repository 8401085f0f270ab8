// Start-up order: the claim first (a second start must not touch the first one's socket or
// grabs), then the desktop, the controller, the tray; finishLaunch one loop turn later, and
// the arrange layer's panel window made ahead half a second after that.
#include "tray/TrayApp.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>
#include <cstdlib>

#include "app/AppModel.h"
#include "core/paths/QuillbayPaths.h"
#include "ipc/SocketFolder.h"
#include "platform/linux/DesktopAppearanceReading.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/qt/PortalColorScheme.h"
#include "tray/QuitSignals.h"
#include "tray/SingleInstance.h"
#include "tray/TrayIcon.h"
#include "ui/chrome/LogoImage.h"
#include "ui/overlay/QtOverlays.h"
#include "ui/panels/QtPanelHost.h"
#include "ui/panels/WindowCommands.h"
#include "ui/windows/PanelViews.h"

namespace qb::tray {

TrayApp::TrayApp(Options options) {
    const char* display = std::getenv("DISPLAY");
    // The lock lives beside the control socket, whose folder it may be first to make.
    instance_ = std::make_unique<SingleInstance>(
        SocketFolder::of(QuillbayPaths::resolvedSocketFile(options.folders, QuillbayPaths::socketPathLimit)),
        display ? display : "", options.folders.home);
    const SingleInstance::Claim claim = instance_->claim([this] {
        if (model_) model_->show("settings");
    });
    claimed_ = claim == SingleInstance::Claim::ours;
    if (claim == SingleInstance::Claim::failed) failure_ = instance_->failure();
    if (!claimed_) return;

    // Every window of the app (setup, Settings, the form, their dialogs) carries the launcher's
    // logo, which taskbars and title bars show.
    QApplication::setWindowIcon(ui::LogoImage::windowIcon());
    desktop_ = std::make_unique<linux_desktop::LinuxDesktop>();
    overlays_ = std::make_unique<ui::QtOverlays>(desktop_->x11().screens());
    desktop_->useOverlays(overlays_.get());
    panels_ = std::make_unique<ui::QtPanelHost>(&desktop_->x11().screens());
    // Our panels are never windows the tiling acts on.
    panels_->setWindowMarker([desktop = desktop_.get()](std::uint64_t window) {
        desktop->x11().workspace().markOwnWindow(static_cast<std::uint32_t>(window));
    });
    // The app's windows: Settings, the setup window and the new-web-app form, each made when
    // the controller opens its panel.
    panels_->setContentFactory([this](const std::string& windowId) -> QWidget* {
        return model_ ? ui::makePanelView(windowId, *model_) : nullptr;
    });
    desktop_->usePanels(panels_.get());
    AppModel::Options modelOptions{options.folders, options.setupStep.has_value()};
    modelOptions.hostBinary = options.hostBinary;
    model_ = std::make_unique<AppModel>(desktop_->ports(), modelOptions);
    overlays_->bind(model_->overlay());
    overlays_->setAgentChord([this]() -> std::string {
        const auto& general = model_->config().general;
        return general.agentHotkeyEnabled ? general.agentHotkey : std::string();
    });
    // The windows' own keys: Ctrl+Q quits as the tray menu's Quit does.
    ui::WindowCommands::Actions commands;
    commands.quit = [this] { quit(); };
    commands.showSettings = [this] {
        if (model_) model_->show("settings");
    };
    windowCommands_ = std::make_unique<ui::WindowCommands>(*panels_, std::move(commands));
    x11::X11Tray& tray = desktop_->x11().tray();
    icon_ = std::make_unique<TrayIcon>(*model_, [this] { quit(); }, tray.foreground(), QDBusConnection::sessionBus());
    tray.setOnChange([this, &tray] {
        if (icon_) icon_->setTrayLook(tray.foreground(), tray.behind());
    });
    // Where the app cannot see the panel (a status-notifier host draws the icon), the desktop's
    // word on its panels fills the mark: asked now and whenever a host comes.
    home_ = options.folders.home;
    icon_->setOnHostArrived([this] { readDesktopAppearance(); });
    readDesktopAppearance();
    // A panel may finish drawing around an icon it took in after the icon shows: the pixels
    // behind it are read again once it has settled.
    tray.setOnIconShown([this] {
        for (int ms : {300, 1500}) {
            QTimer::singleShot(ms, &tasks_, [this] {
                if (desktop_) desktop_->x11().tray().lookAgain();
            });
        }
    });
    signals_ = std::make_unique<QuitSignals>([this] { quit(); });
    // Without a tray the icon, the app's way in, is nowhere to be seen. After a grace for a panel
    // that starts after the app at login, the session is told once how to reach Settings. A
    // status-notifier host shows the icon without any XEmbed tray (LXQt's panel with only its
    // status notifier).
    QTimer::singleShot(trayGraceMs, &tasks_, [this] {
        if (!desktop_) return;
        port::LogPort& log = desktop_->ports().log;
        if (icon_ && icon_->onStatusNotifierHost()) {
            log.trace("tray", "icon on a status-notifier host");
        } else if (desktop_->x11().tray().present()) {
            log.trace("tray", "icon in an XEmbed tray");
        } else {
            desktop_->ports().notices.post(std::string(noTrayTitle), std::string(noTrayBody));
        }
    });
    QTimer::singleShot(0, &tasks_, [this] {
        if (model_) model_->finishLaunch();
        // The arrange layer's panel window, made while nothing waits on it so its first show
        // only maps it.
        QTimer::singleShot(panelAheadMs, &tasks_, [this] {
            if (overlays_) overlays_->preparePanel();
        });
    });
}

TrayApp::~TrayApp() {
    signals_.reset();
    icon_.reset();
    windowCommands_.reset();
    if (overlays_) overlays_->unbind();
    // The windows' views watch the controller: they go first.
    panels_.reset();
    model_.reset();
    overlays_.reset();
    desktop_.reset();
    instance_.reset();
}

void TrayApp::readDesktopAppearance() {
    if (appearanceReading_) {
        appearanceAgain_ = true;
        return;
    }
    appearanceReading_ = true;
    appearanceAgain_ = false;
    // The workers outlive this call and are waited for before the app's parts go; the answer
    // comes back through the app's own task context, dropped with it.
    desktop_->ports().workers.post([this, places = linux_desktop::DesktopAppearanceReading::Places::fromEnvironment(home_)] {
        const auto said = linux_desktop::DesktopAppearanceReading::read(places, qt::PortalColorScheme::read);
        QMetaObject::invokeMethod(
            &tasks_,
            [this, said] {
                appearanceReading_ = false;
                if (icon_) icon_->setDesktopAppearance(said);
                if (appearanceAgain_) readDesktopAppearance();
            },
            Qt::QueuedConnection);
    });
}

void TrayApp::quit() {
    if (model_) model_->setQuitting();
    QApplication::quit();
}

}  // namespace qb::tray
