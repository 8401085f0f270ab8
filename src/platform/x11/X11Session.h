// What kind of session this X server serves. In a Wayland session X clients talk to XWayland,
// which shows them only the other X clients: no global window control and no key events of
// Wayland windows, so window access and key listening count as off there.
#pragma once

namespace qb::x11::X11Session {

// XDG_SESSION_TYPE is "wayland", or WAYLAND_DISPLAY names a compositor's socket.
bool isWayland();

}  // namespace qb::x11::X11Session
