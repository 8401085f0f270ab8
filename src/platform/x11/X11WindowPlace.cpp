/*
 * Reads a window's place in root coordinates and requests a new one over the caller's connection,
 * keeping nothing between calls.
 */
#include "platform/x11/X11WindowPlace.h"

#include "platform/x11/X11Reply.h"

namespace qb::x11::X11WindowPlace {

std::optional<Place> onRoot(xcb_connection_t* connection, std::uint32_t window) {
    const XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return std::nullopt;
    // The geometry reply's position is relative to the parent, so the window's corner (0, 0) is
    // translated to the root instead.
    const XReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!origin) return std::nullopt;
    return Place{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

void request(xcb_connection_t* connection, std::uint32_t window, const Place& place) {
    // The server takes the values in the order of the mask bits: x, y, width, height. A negative x
    // keeps its bit pattern in the cast.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(place.x), static_cast<std::uint32_t>(place.y),
                                    static_cast<std::uint32_t>(place.width), static_cast<std::uint32_t>(place.height)};
    xcb_configure_window(connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

}  // namespace qb::x11::X11WindowPlace
