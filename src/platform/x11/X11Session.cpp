// The session's kind, from the variables the login manager and the compositor set.
#include "platform/x11/X11Session.h"

#include <cstdlib>
#include <string_view>

namespace qb::x11::X11Session {

bool isWayland() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (session && std::string_view(session) == "wayland") return true;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

}  // namespace qb::x11::X11Session
