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

// When the session has no bus for $DISPLAY (busExists), switches D-Bus off for this process
// alone: DBUS_SESSION_BUS_ADDRESS is "disabled:" here (ProcessLauncher::setOwnVariable), while
// the programs it starts get the user's environment. For the tray app and the web host, whose
// D-Bus libraries (and the web engine's) would otherwise start a bus of their own for the
// display that outlives them. Call before other threads start.
void disableWhenMissing();

}  // namespace qb::x11::SessionBusProbe
