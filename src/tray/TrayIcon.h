// The app's presence in the system tray: the three-tile mark (in colour while the arrange layer
// is on) and the styled menu, which opens on a left or right click on the icon. The mark takes
// the tray's foreground colour when the tray offers one, else the text colour that stands out
// from the panel's pixels around it, else (a panel the app cannot see) the session's text
// colour with a rim of the other, so it stands out on dark and light panels alike. On a
// status-notifier host, which shows the menu it is handed on a right click, the icon hands it
// the menu's rows. The icon is made at start whether or not a tray runs, and docks when one
// arrives (the login race); without any tray the app runs all the same.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "app/AppModel.h"
#include "core/look/TrayMark.h"

class QSystemTrayIcon;

namespace qb::ui {
class PublishedMenu;
class TrayMenu;
}

namespace qb::tray {

class TrayIcon {
public:
    // `quit` ends the app (the menu's Quit). `trayForeground`: the colour the tray asks its
    // icons for, if any. The model must outlive the icon.
    TrayIcon(AppModel& model, std::function<void()> quit, std::optional<look::Rgb> trayForeground = std::nullopt);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    ui::TrayMenu& menu() { return *menu_; }
    bool visible() const;
    // Whether the icon went to a status-notifier host over D-Bus rather than an XEmbed tray.
    bool onStatusNotifierHost() const { return published_ != nullptr; }

    // A tray came or went, changed the colour it asks for (none: it asks for none), or the
    // panel's pixels around the icon changed (empty: unknown).
    void setTrayLook(std::optional<look::Rgb> foreground, std::span<const look::Rgb> behind);
    // The mark's colour as drawn now.
    look::TrayMark mark() const { return mark_; }

private:
    void refresh();
    void openMenu();

    AppModel& model_;
    std::unique_ptr<ui::TrayMenu> menu_;
    std::unique_ptr<ui::PublishedMenu> published_;  // on a status-notifier host only
    std::unique_ptr<QSystemTrayIcon> icon_;
    AppModel::ListenerId listener_ = 0;
    look::TrayMark mark_;
    // What the icon shows: the layer state (-1 before the first) and the mark.
    int shownLayer_ = -1;
    std::optional<look::TrayMark> shownMark_;
};

}  // namespace qb::tray
