// Notification messages of the page script; see NotificationBridge.h.
#include "webhost/NotificationBridge.h"

#include <QString>
#include <QUrl>

#include <optional>

#include "core/json/JSONReader.h"
#include "core/navigation/NavigationPolicy.h"
#include "core/url/Url.h"
#include "webhost/EngineAddress.h"
#include "webhost/HostSetup.h"

namespace qb::webhost::NotificationBridge {

void deliver(const HostSetup& setup, const QUrl& origin, const QString& message) {
    if (setup.ports.notifier == nullptr) return;
    const std::string source = engineAddress(origin);
    const std::optional<Url> parsed = Url::parse(source);
    const std::optional<Url> home = Url::parse(setup.identity.homeURL);
    if (!parsed || !parsed->isWebAddress() || !home || !home->hasHost()) return;
    if (NavigationPolicy::isOffSite(setup.identity.homeURL, source)) return;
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
