// Linux desktop services of the web host; see DesktopPorts.h.
#include "webhost/DesktopPorts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>

#include "core/base/UnicodeText.h"
#include "core/url/Url.h"

namespace qb::webhost {

bool XdgUrlOpener::hasHandler(const std::string& url) {
    const std::optional<Url> parsed = Url::parse(url);
    if (!parsed || !parsed->hasScheme()) return false;
    QProcess query;
    query.start("xdg-mime", {"query", "default", QString::fromStdString("x-scheme-handler/" + parsed->scheme)});
    if (!query.waitForFinished(3000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        return false;
    }
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

void XdgUrlOpener::open(const std::string& url) {
    QProcess::startDetached("xdg-open", {QString::fromStdString(url)});
}

FreedesktopNotifier::FreedesktopNotifier(std::string appName, std::string iconPath)
    : appName_(std::move(appName)), iconPath_(std::move(iconPath)) {}

void FreedesktopNotifier::notify(const std::string& title, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call << QString::fromStdString(appName_) << 0u << QString::fromStdString(iconPath_)
         << QString::fromStdString(title) << QString::fromStdString(body) << QStringList() << QVariantMap()
         << static_cast<int>(-1);
    bus.call(call, QDBus::NoBlock);
}

LauncherBadge::LauncherBadge(std::string desktopFileName) : desktopFileName_(std::move(desktopFileName)) {}

void LauncherBadge::setCount(std::optional<std::int64_t> count) {
    if (sent_ && last_ == count) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    sent_ = true;
    last_ = count;
    QDBusMessage signal =
        QDBusMessage::createSignal("/app/quillbay/webhost/launcherentry", "com.canonical.Unity.LauncherEntry", "Update");
    QVariantMap properties;
    properties.insert("count", QVariant::fromValue(static_cast<qint64>(count.value_or(0))));
    properties.insert("count-visible", count.has_value());
    signal << QString::fromStdString("application://" + desktopFileName_) << properties;
    bus.send(signal);
}

}  // namespace qb::webhost
