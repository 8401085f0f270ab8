// Whether a status-notifier host (LXQt's, KDE's or Xfce's panel) runs on the session bus. Where
// one does, Qt's tray icon registers with it over D-Bus instead of docking in an XEmbed tray:
// the host draws the pixels it is handed, where the app cannot see them, and shows the menu it
// is handed on a right click. Qt asks the same question once, when the first tray icon is made.
#pragma once

namespace qb::tray::StatusNotifierHost {

// The watcher (org.kde.StatusNotifierWatcher) is on the bus and says a host registered with it.
// False without a session bus.
bool registered();

}  // namespace qb::tray::StatusNotifierHost
