/*
 * Reads the watcher's host flag over the session bus with blocking calls; a missing bus, a missing
 * watcher and a failed read all come out as false.
 */
#include "tray/StatusNotifierHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>

namespace qb::tray::StatusNotifierHost {

bool registered() {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher)) return false;
    QDBusInterface properties(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    // A failed read gives an invalid QVariant, which converts to false.
    return properties.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace qb::tray::StatusNotifierHost
