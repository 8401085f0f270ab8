// Follows the D-Bus library's own order of looking: the variable, the runtime folder's bus,
// then the X selection that an autolaunched bus owns, named after the user and the machine id.
#include "platform/x11/SessionBusProbe.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>

#include "platform/x11/ProcessLauncher.h"

namespace qb::x11::SessionBusProbe {

namespace {

// Looks for a session bus from the cheapest evidence to the dearest: an environment variable, a
// socket on disk, and last a connection to the X server. The last step builds a selection name
// from the user name and the machine id read here, and asks whether a window owns it. When all
// three find nothing, the variable is set to a value that keeps the D-Bus library from starting a
// bus.
std::string machineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (std::getline(file, id) && !id.empty()) return id;
    }
    return {};
}

bool ownsSocket(const std::string& path) {
    struct stat info {};
    // Checks only the type and owner of the file; nothing connects, so a socket left without a
    // listener counts too.
    return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

bool autolaunchedBusRuns(const std::string& display) {
    const passwd* user = ::getpwuid(::getuid());
    const std::string id = machineId();
    // Without both parts the selection cannot be named, so the answer is no bus.
    if (user == nullptr || id.empty()) return false;
    const std::string selection = std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + id;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool owned = false;
    // xcb_connect returns an object even when it fails, so the error is tested here and the
    // disconnect below runs in both cases.
    if (!xcb_connection_has_error(connection)) {
        // The argument 1 means "only if it exists": an atom that nobody has created comes back as
        // none, which already shows that no bus owns the selection.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(selection.size()), selection.c_str()),
            nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_WINDOW_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

}  // namespace

bool busExists(const std::string& display) {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' &&
                                                              ownsSocket(std::string(runtime) + "/bus")) {
        return true;
    }
    return !display.empty() && autolaunchedBusRuns(display);
}

void disableWhenMissing() {
    const char* display = std::getenv("DISPLAY");
    // Once set, the variable is not empty, so busExists answers true from then on and a second
    // call changes nothing.
    if (!busExists(display ? display : "")) ProcessLauncher::setOwnVariable("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

}  // namespace qb::x11::SessionBusProbe
