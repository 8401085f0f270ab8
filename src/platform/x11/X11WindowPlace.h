// Where the X server has a window, and a request for it to be somewhere else, for callers that
// hold a connection of their own (Qt's, in the web host). Qt keeps its own copy of the window's
// geometry, which can miss a request the window manager dropped.
#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

namespace qb::x11::X11WindowPlace {

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// The window's content on the root window; nothing when the window is gone.
std::optional<Place> onRoot(xcb_connection_t* connection, std::uint32_t window);

// Asks for the window's content to be at `place` (through the window manager when it manages
// the window).
void request(xcb_connection_t* connection, std::uint32_t window, const Place& place);

}  // namespace qb::x11::X11WindowPlace
