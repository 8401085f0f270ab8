// A private D-Bus session bus for a test: dbus-daemon on a socket in a folder of the test's,
// started with the environment its activated services (xfconfd, a panel's settings store)
// must see. When the bus goes, the services it started are waited for, so the folders they
// write can be removed after them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace qb::x11test {

class SessionBus {
public:
    // Starts the bus with its socket at `folder`/bus; throws std::runtime_error when it does
    // not come up. `environment` ("NAME=value") is added to the bus's.
    SessionBus(const std::string& folder, const std::vector<std::string>& environment);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& address() const { return address_; }
    std::string environmentEntry() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

private:
    std::unique_ptr<ChildProcess> daemon_;
    std::string address_;
};

}  // namespace qb::x11test
