// The desktop's side of the host ports on Linux: xdg-utils for addresses, freedesktop
// notifications and the launcher-entry count over the session bus. Without a session bus
// notifications and badges do nothing; nothing fails.
#pragma once

#include <string>

#include "webhost/HostPorts.h"

namespace qb::webhost {

// Asks xdg-mime for the default handler of the address's scheme (x-scheme-handler/<scheme>)
// and opens with xdg-open, both started with an argument vector.
class XdgUrlOpener : public UrlOpener {
public:
    bool hasHandler(const std::string& url) override;
    void open(const std::string& url) override;
};

// org.freedesktop.Notifications.Notify with the app's name and icon path.
class FreedesktopNotifier : public Notifier {
public:
    FreedesktopNotifier(std::string appName, std::string iconPath);
    void notify(const std::string& title, const std::string& body) override;

private:
    std::string appName_, iconPath_;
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
