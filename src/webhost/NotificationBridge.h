// The host's side of the page script's notification bridge: a message from a frame of the web
// app's own origin becomes a desktop notification.
#pragma once

class QString;
class QUrl;

namespace qb::webhost {

struct HostSetup;

namespace NotificationBridge {

// `origin` is the calling frame's; `message` the bridge's JSON object {"title", "body"}, read
// and cut as NotificationMessage::read does. Messages of other origins (isOwnOrigin), messages
// longer than NotificationMessage::messageLimit and messages of another shape are dropped.
void deliver(const HostSetup& setup, const QUrl& origin, const QString& message);

}  // namespace NotificationBridge
}  // namespace qb::webhost
