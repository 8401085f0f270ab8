// The app's presence in the system tray: the three-tile mark (in colour while the arrange layer
// is on) and the styled menu, which opens on a click on the icon. Without a system tray (a bare
// X server) nothing is shown and the app runs all the same.
#pragma once

#include <functional>
#include <memory>

#include "app/AppModel.h"

class QSystemTrayIcon;

namespace qb::ui {
class TrayMenu;
}

namespace qb::tray {

class TrayIcon {
public:
    // `quit` ends the app (the menu's Quit). The model must outlive the icon.
    TrayIcon(AppModel& model, std::function<void()> quit);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    ui::TrayMenu& menu() { return *menu_; }
    bool visible() const;

private:
    void refresh();
    void openMenu();

    AppModel& model_;
    std::unique_ptr<ui::TrayMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    AppModel::ListenerId listener_ = 0;
    int shownLayer_ = -1;  // the layer state the icon shows; -1 before the first
};

}  // namespace qb::tray
