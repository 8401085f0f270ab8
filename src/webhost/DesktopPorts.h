// The desktop's side of the host ports on Linux: xdg-utils for addresses, freedesktop
// notifications and the launcher-entry count over the session bus. Without a session bus
// notifications and badges do nothing; nothing fails.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "webhost/HostPorts.h"

namespace qb::webhost {

// Asks xdg-mime for the default handler of the address's scheme (x-scheme-handler/<scheme>)
// and opens with xdg-open, both started with an argument vector, on a thread of its own: the
// lookup can take seconds. Offers are handled one after the other, in order. An address no
// program takes fails with a sentence naming the kind of link. Both get the user's environment,
// without what the host set for itself (OwnVariables). xdg-open is watched, never waited for
// (it may wait for a browser it started): when it ends with an error (it found no program, or
// the program it ran, gio or the handler itself, failed), the offer fails too.
class XdgUrlOpener : public UrlOpener {
public:
    explicit XdgUrlOpener(QString mimeProgram = "xdg-mime", QString openProgram = "xdg-open");
    // Waits for the offer under way; the programs started go on, and their endings are not told.
    ~XdgUrlOpener() override;
    void offer(const std::string& url, std::function<void(const std::string& why)> failed) override;

private:
    // The lookup on the worker: whether a program opens the address; `why` is set when the
    // desktop could not say.
    bool hasHandler(std::string_view url, std::string& why) const;
    // Starts xdg-open on the address and watches it; sets `why` when it could not be started.
    void open(const std::string& url, const std::function<void(const std::string& why)>& failed, std::string& why);

    // Where the threads that watch xdg-open tell of a failure: the opener's main-thread object
    // while the opener lives.
    struct Relay {
        std::mutex mutex;
        QObject* mainThread = nullptr;
    };

    QString mimeProgram_, openProgram_;
    QObject mainThread_;  // failures are told through it, on the thread that made the opener
    std::shared_ptr<Relay> relay_ = std::make_shared<Relay>();
    QThreadPool worker_;
};

// org.freedesktop.Notifications.Notify with the app's name and icon path, on the session bus
// or the bus at `busAddress`, reached on the first notification. The texts are shown as the
// page wrote them: the summary is plain text by the protocol, and the body is escaped when the
// server reads markup in it ("body-markup"), so a page's tags and links are never rendered.
// Notifications wait for the server's capabilities once.
class FreedesktopNotifier : public QObject, public Notifier {
public:
    FreedesktopNotifier(std::string appName, std::string iconPath, QString busAddress = {});
    ~FreedesktopNotifier() override;
    void notify(const std::string& title, const std::string& body) override;

private:
    QDBusConnection bus();
    void send(const std::string& title, const std::string& body);

    std::string appName_, iconPath_;
    QString busAddress_, connectionName_;
    enum class Capabilities { unknown, asking, known } capabilities_ = Capabilities::unknown;
    bool bodyMarkup_ = false;
    std::vector<std::pair<std::string, std::string>> waiting_;
};

// The com.canonical.Unity.LauncherEntry "Update" signal for application://<desktop file>.
class LauncherBadge : public Badge {
public:
    explicit LauncherBadge(std::string desktopFileName);
    void setCount(std::optional<std::int64_t> count) override;

private:
    std::string desktopFileName_;
    std::optional<std::int64_t> last_;
    bool sent_ = false;
};

}  // namespace qb::webhost
