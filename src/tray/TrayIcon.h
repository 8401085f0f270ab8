// The app's presence in the system tray: the three-tile mark (in colour while the arrange layer
// is on) and the styled menu, which opens on a click on the icon. The mark takes the tray's
// foreground colour when the tray offers one, else the text colour that stands out from the
// panel's pixels around it, else (a panel the app cannot see) the one for the panel the desktop
// says it has, else the session's text colour with a rim of the other, so it stands out on dark
// and light panels alike.
// The icon goes to a status-notifier host whenever one shows the app's item (a panel that draws
// what it is handed over D-Bus and shows the published menu on a right click), and otherwise to
// an XEmbed tray, where a right click opens the styled menu. Both follow their trays as they
// come and go (the login race, a panel restarted); without any tray the app runs all the same.
#pragma once

#include <QDBusConnection>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/AppModel.h"
#include "core/look/TrayMark.h"

class QSystemTrayIcon;
class QPoint;

namespace qb::ui {
class PublishedMenu;
class TrayMenu;
}

namespace qb::tray {

class StatusNotifierItem;

class TrayIcon {
public:
    // `quit` ends the app (the menu's Quit). `trayForeground`: the colour the XEmbed tray asks
    // its icons for, if any. `bus`: the session bus, where the status-notifier item and its menu
    // are served (none when it is not connected). The model must outlive the icon.
    TrayIcon(AppModel& model, std::function<void()> quit, std::optional<look::Rgb> trayForeground = std::nullopt,
             QDBusConnection bus = QDBusConnection(QString()));
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    ui::TrayMenu& menu() { return *menu_; }
    // Whether a status-notifier host shows the icon now (rather than an XEmbed tray).
    bool onStatusNotifierHost() const;

    // An XEmbed tray came or went, changed the colour it asks for (none: it asks for none), or
    // the panel's pixels around the icon changed (empty: unknown).
    void setTrayLook(std::optional<look::Rgb> foreground, std::span<const look::Rgb> behind);
    // What the desktop says of its panels: dark, light, or nothing.
    void setDesktopAppearance(std::optional<look::Appearance> appearance);
    // Runs each time a status-notifier host comes to show the icon: a panel started anew may
    // have another theme.
    void setOnHostArrived(std::function<void()> arrived) { hostArrived_ = std::move(arrived); }
    // The mark's colour as drawn now.
    look::TrayMark mark() const { return mark_; }

private:
    void refresh();
    // Shows the icon in an XEmbed tray unless a host shows the item.
    void place();
    void openMenu(std::optional<QPoint> at);

    AppModel& model_;
    std::function<void()> quit_;
    std::unique_ptr<ui::TrayMenu> menu_;
    std::unique_ptr<ui::PublishedMenu> published_;  // on a session bus only
    std::unique_ptr<StatusNotifierItem> item_;      // on a session bus only
    // Made the first time no host shows the item: Qt decides once, when its first tray icon is
    // made, whether its icons go over D-Bus, which this one must not.
    std::unique_ptr<QSystemTrayIcon> xembed_;
    AppModel::ListenerId listener_ = 0;
    std::optional<look::Rgb> trayForeground_;
    std::vector<look::Rgb> behind_;
    std::optional<look::Appearance> desktop_;
    look::TrayMark mark_;
    bool hosted_ = false;
    std::function<void()> hostArrived_;
    // What the icon shows: the layer state (-1 before the first) and the mark.
    int shownLayer_ = -1;
    std::optional<look::TrayMark> shownMark_;
};

}  // namespace qb::tray
