// What the web-app host asks of the desktop: opening an address in another program, showing a
// notification and showing an unread count on the app's launcher entry. Tests record them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qb::webhost {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands the (fully percent-encoded) address to the program of the desktop that opens it,
    // without waiting for the desktop. When no program takes the address, the desktop cannot
    // be asked, or the program cannot be started or ends with an error, `failed` runs later on
    // the main thread with a whole sentence saying why.
    virtual void offer(const std::string& url, std::function<void(const std::string& why)> failed) = 0;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const std::string& title, const std::string& body) = 0;
};

class Badge {
public:
    virtual ~Badge() = default;
    // A count of 1 or more, or none to clear the badge.
    virtual void setCount(std::optional<std::int64_t> count) = 0;
};

struct HostPorts {
    UrlOpener* opener = nullptr;
    Notifier* notifier = nullptr;
    Badge* badge = nullptr;
};

}  // namespace qb::webhost
