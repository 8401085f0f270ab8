// Notification messages of the page script; see NotificationBridge.h.
#include "webhost/NotificationBridge.h"

#include <QString>
#include <QUrl>

#include "core/json/JSONReader.h"
#include "core/navigation/NavigationPolicy.h"
#include "webhost/EngineAddress.h"
#include "webhost/HostSetup.h"

namespace qb::webhost::NotificationBridge {

void deliver(const HostSetup& setup, const QUrl& origin, const QString& message) {
    if (setup.ports.notifier == nullptr) return;
    // The calling frame's whole origin: another port or scheme of the host is another site.
    if (!NavigationPolicy::isOwnOrigin(setup.identity.homeURL, engineAddress(origin))) return;
    std::string title = "Quillbay", body;
    try {
        const JSONValue value = JSONReader::parse(message.toStdString());
        if (value.objectValue() == nullptr) return;
        if (const JSONValue* t = value.find("title"); t != nullptr && t->stringValue() != nullptr) title = *t->stringValue();
        if (const JSONValue* b = value.find("body"); b != nullptr && b->stringValue() != nullptr) body = *b->stringValue();
    } catch (...) {
        return;
    }
    setup.ports.notifier->notify(title, body);
}

}  // namespace qb::webhost::NotificationBridge
