// The bus and the services it started; see SessionBus.h.
#include "SessionBus.h"

#include <poll.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace qb::x11test {

namespace fs = std::filesystem;

namespace {

// The services a session bus started: it hands them its address as DBUS_STARTER_ADDRESS
// (they are not its children: it starts them detached).
std::vector<pid_t> servicesOf(const std::string& address) {
    std::vector<pid_t> out;
    if (address.empty()) return out;
    // Compared whole against each variable, so a bus whose address merely begins the same way does
    // not match.
    const std::string entry = "DBUS_STARTER_ADDRESS=" + address;
    std::error_code error;
    for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Names made of digits alone are processes; "self" or "sys" is skipped, and stol below
        // gets a plain number.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream environ(it->path() / "environ", std::ios::binary);
        std::string variable;
        // The variables are separated by NUL bytes. If the process has ended or its environment
        // may not be read, the loop finds nothing and the process is passed over.
        while (std::getline(environ, variable, '\0')) {
            if (variable == entry) {
                out.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
        }
    }
    return out;
}

}  // namespace

SessionBus::SessionBus(const std::string& folder, const std::vector<std::string>& environment) {
    daemon_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1",
                                 "--address=unix:path=" + folder + "/bus"},
        environment, true);
    auto address = daemon_->readLine(10000);
    if (!address || address->empty()) throw std::runtime_error("the D-Bus session bus did not start");
    address_ = *address;
}

SessionBus::~SessionBus() {
    // Listed while the bus still runs: a service on its way out may no longer show its
    // environment.
    const std::vector<pid_t> services = servicesOf(address_);
    daemon_.reset();
    for (pid_t service : services) {
        // Sleeps 10 ms between looks, up to 500 times: about 5 seconds for each service, after
        // which the destructor goes on regardless.
        for (int attempt = 0; attempt < 500 && !processEnded(service); ++attempt) ::poll(nullptr, 0, 10);
    }
}

}  // namespace qb::x11test
