// Short messages for the user outside the app's own windows (desktop notifications): what the
// user should know even when no window of ours is open.
#pragma once

#include <string>

namespace qb::port {

class NoticePort {
public:
    virtual ~NoticePort() = default;
    // Main thread. Shows `body` under `title`. Never fails: a desktop without a notification
    // service drops the notice (the backend logs it).
    virtual void post(const std::string& title, const std::string& body) = 0;
};

}  // namespace qb::port
