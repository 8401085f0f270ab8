// The app's presence in the system tray: an icon that shows whether the arrange layer is on,
// and a menu (arrange layer on/off, Settings…, Quit). Without a system tray (a bare X server)
// nothing is shown and the app runs all the same.
#pragma once

#include <functional>
#include <memory>

#include "app/AppModel.h"

class QMenu;
class QSystemTrayIcon;
class QAction;

namespace qb::tray {

class TrayIcon {
public:
    // `quit` ends the app (the menu's Quit). The model must outlive the icon.
    TrayIcon(AppModel& model, std::function<void()> quit);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The menu, for tests; its actions carry object names.
    QMenu& menu() { return *menu_; }
    bool visible() const;

private:
    void refresh();

    AppModel& model_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QAction* layerAction_ = nullptr;
    AppModel::ListenerId listener_ = 0;
};

}  // namespace qb::tray
