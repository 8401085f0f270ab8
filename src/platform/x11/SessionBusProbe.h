// Whether the session has a D-Bus session bus to join. Without one, the D-Bus library would
// start a bus of its own for the display (dbus-launch --autolaunch), which outlives the program
// that started it: the tray app does without a bus instead.
#pragma once

#include <string>

namespace qb::x11::SessionBusProbe {

// True when DBUS_SESSION_BUS_ADDRESS is set and not empty, when $XDG_RUNTIME_DIR/bus is a
// socket of this user's (a systemd user session's bus), or when a bus already started for
// `display` (by another program's autolaunch) owns its X selection. An X server that does not
// answer counts as no bus.
bool busExists(const std::string& display);

}  // namespace qb::x11::SessionBusProbe
