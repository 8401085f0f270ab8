// Which X server a display name reaches, however it is written: the terminal's ":0", the
// menu's ":0.0" and "unix:0" are one server, so whatever is kept once per display is keyed by
// this and never by the text of $DISPLAY.
#pragma once

#include <string>

namespace qb::x11::X11DisplayName {

// "<host>:<display number>", read as the X library reads it ("[protocol/][host]:display
// [.screen]"), with the screen dropped and the local forms (no host, or "unix") as no host:
// ":0" for ":0", ":0.0", ":0.1", "unix:0" and "unix/:0.0"; "box:10" for "box:10.0". A text that
// is no display name (the empty one too) is returned as it is.
std::string server(const std::string& display);

}  // namespace qb::x11::X11DisplayName
