// What the web-app host asks of the desktop: opening an address in another program, showing a
// notification and showing an unread count on the app's launcher entry. Tests record them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qb::webhost {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether some program of the desktop opens this (fully percent-encoded) address.
    virtual bool hasHandler(const std::string& url) = 0;
    // Hands the address to that program; failures are not reported.
    virtual void open(const std::string& url) = 0;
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
