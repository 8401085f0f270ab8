// Desktop notifications; see DesktopNotices.h.
#include "platform/qt/DesktopNotices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace qb::qt {

DesktopNotices::DesktopNotices(std::string appName, std::string desktopEntry, port::LogPort& log)
    : appName_(std::move(appName)), desktopEntry_(std::move(desktopEntry)), log_(log) {}

void DesktopNotices::post(const std::string& title, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        log_.log("Notice", "no session bus, not shown: " + title + ": " + body);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    QVariantMap hints;
    hints.insert("desktop-entry", QString::fromStdString(desktopEntry_));
    // Servers may read the body as markup: it goes escaped, so "<" or "&" in a name shows as
    // typed there (a server without markup shows the escapes instead, which beats markup obeyed).
    call << QString::fromStdString(appName_) << 0u << QString() << QString::fromStdString(title)
         << QString::fromStdString(body).toHtmlEscaped() << QStringList() << hints << static_cast<int>(-1);
    bus.send(call);
}

}  // namespace qb::qt
