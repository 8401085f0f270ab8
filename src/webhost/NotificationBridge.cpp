// Notification messages of the page script; see NotificationBridge.h.
#include "webhost/NotificationBridge.h"

#include <QString>
#include <QUrl>

#include "core/navigation/NavigationPolicy.h"
#include "core/webpage/NotificationMessage.h"
#include "webhost/EngineAddress.h"
#include "webhost/HostSetup.h"

namespace qb::webhost::NotificationBridge {

void deliver(const HostSetup& setup, const QUrl& origin, const QString& message) {
    // A message of more UTF-16 units than the reader takes bytes is longer still in UTF-8:
    // dropped before it is converted or parsed.
    if (setup.ports.notifier == nullptr ||
        static_cast<std::size_t>(message.size()) > NotificationMessage::messageLimit)
        return;
    // The calling frame's whole origin: another port, scheme or host (www. included) is another site.
    if (!NavigationPolicy::isOwnOrigin(setup.identity.homeURL, engineAddress(origin))) return;
    if (const auto notification = NotificationMessage::read(message.toStdString())) {
        setup.ports.notifier->notify(notification->title, notification->body);
    }
}

}  // namespace qb::webhost::NotificationBridge
