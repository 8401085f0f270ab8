// Notification messages of the page script; see NotificationBridge.h.
#include "webhost/NotificationBridge.h"

#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>
#include <string>

#include "core/json/JSONValue.h"
#include "core/navigation/NavigationPolicy.h"
#include "core/webpage/NotificationMessage.h"
#include "webhost/EngineAddress.h"
#include "webhost/HostSetup.h"

namespace qb::webhost {

NotificationBridge::NotificationBridge(const HostSetup& setup, QObject* parent) : QObject(parent), setup_(setup) {}

void NotificationBridge::deliver(QWebEnginePage* page, const QUrl& origin, const QString& message) {
    // A message of more UTF-16 units than the reader takes bytes is longer still in UTF-8:
    // dropped before it is converted or parsed.
    if (setup_.ports.notifier == nullptr ||
        static_cast<std::size_t>(message.size()) > NotificationMessage::messageLimit)
        return;
    // The calling frame's whole origin: another port, scheme or host (www. included) is another site.
    if (!NavigationPolicy::isOwnOrigin(setup_.identity.homeURL, engineAddress(origin))) return;
    const std::optional<NotificationMessage> notification = NotificationMessage::read(message.toStdString());
    if (!notification) return;
    if (limit_.allow(NotificationLimit::Clock::now())) {
        setup_.ports.notifier->notify(notification->title, notification->body);
    } else if (page != nullptr) {
        countDropped(page);
    }
}

void NotificationBridge::countDropped(QWebEnginePage* page) {
    std::erase_if(dropped_, [](const auto& entry) { return entry.first.isNull(); });
    const auto counted = std::find_if(dropped_.begin(), dropped_.end(), [page](const auto& entry) { return entry.first == page; });
    if (counted != dropped_.end()) {
        ++counted->second;
        return;
    }
    // Told once the limit has earned the next one: a page that keeps trying hears of it once a
    // wait, not once a message.
    dropped_.emplace_back(page, 1);
    QTimer::singleShot(NotificationLimit::interval, this, [this, guard = QPointer<QWebEnginePage>(page)] {
        if (guard) tellDropped(guard);
    });
}

void NotificationBridge::tellDropped(QWebEnginePage* page) {
    const auto counted = std::find_if(dropped_.begin(), dropped_.end(), [page](const auto& entry) { return entry.first == page; });
    if (counted == dropped_.end()) return;
    const int count = counted->second;
    dropped_.erase(counted);
    const std::string text = "Quillbay dropped " + std::to_string(count) + (count == 1 ? " notification" : " notifications") +
                             ": a web app may show " + std::to_string(NotificationLimit::burst) +
                             " at once, then 1 a second.";
    // From a world of its own: the page's scripts cannot stop it.
    page->runJavaScript(QString::fromStdString("console.warn(" + quoteJSON(text) + ")"), QWebEngineScript::ApplicationWorld);
}

}  // namespace qb::webhost
