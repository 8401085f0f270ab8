// The app's icon as a status-notifier item (org.kde.StatusNotifierItem) on the session bus, the
// tray of LXQt's, KDE's and Xfce's panels: the host draws the pixels it is handed and shows the
// published menu on a right click. The item follows the watcher (org.kde.StatusNotifierWatcher)
// as it comes and goes, registering with each one that appears, so a panel that starts after the
// app (at login, or after a crash) shows it all the same; and it tells whether a host shows it.
#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qb::tray {

class StatusNotifierItem {
public:
    struct Events {
        // A left click (Activate) or a host's request for a context menu of the app's own
        // (ContextMenu, from hosts that do not show the published menu): where, on the screen.
        std::function<void(int x, int y)> activated;
        // hosted() or known() changed.
        std::function<void()> hostedChanged;
    };

    // Serves the item on `bus` at once; `menuPath` is where the menu is served. The watcher is
    // asked without waiting: until its answers come, hosted() and known() are false.
    StatusNotifierItem(QDBusConnection bus, QString menuPath, Events events);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The item is registered with a watcher that has a host: a panel shows it.
    bool hosted() const;
    // Whether hosted() is settled: no answer of the watcher is awaited.
    bool known() const;
    // The bus name the item goes by.
    QString serviceName() const;

    // The icon, one image per size, and the text shown when the pointer rests on it.
    void setIcon(const std::vector<QImage>& sizes);
    void setToolTip(const QString& text);

private:
    class Served;
    std::unique_ptr<Served> served_;
};

}  // namespace qb::tray
