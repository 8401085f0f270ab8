// The host's side of the page script's notification bridge: a message from a frame of the web
// app's own origin becomes a desktop notification, a few at once and then about one a second for
// the whole web app (NotificationLimit). How many the limit dropped, the console of the page that
// sent them is told, once for each wait the limit makes. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

#include "core/webpage/NotificationLimit.h"

class QString;
class QUrl;
class QWebEnginePage;

namespace qb::webhost {

struct HostSetup;

class NotificationBridge : public QObject {
public:
    // `setup` outlives the bridge.
    explicit NotificationBridge(const HostSetup& setup, QObject* parent = nullptr);

    // `origin` is the calling frame's, `page` its page (none: nobody is told of what is dropped);
    // `message` the bridge's JSON object {"title", "body"}, read and cut as
    // NotificationMessage::read does. Messages of other origins (isOwnOrigin), messages longer
    // than NotificationMessage::messageLimit and messages of another shape are dropped unsaid.
    void deliver(QWebEnginePage* page, const QUrl& origin, const QString& message);

private:
    void countDropped(QWebEnginePage* page);
    void tellDropped(QWebEnginePage* page);

    const HostSetup& setup_;
    NotificationLimit limit_;
    std::vector<std::pair<QPointer<QWebEnginePage>, int>> dropped_;  // not yet told, by page
};

}  // namespace qb::webhost
