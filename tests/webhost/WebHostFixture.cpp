// The web-host fixture's reads of the X server; see WebHostFixture.h.
#include "WebHostFixture.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace qb::webhost::test {

std::optional<XFrame> xFrame(const QWidget* window) {
    x11test::X11TestServer* server = x11test::X11TestServer::shared();
    if (server == nullptr || window->windowHandle() == nullptr) return std::nullopt;
    xcb_connection_t* c = server->keeper();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const xcb_window_t root = geometry != nullptr ? geometry->root : XCB_NONE;
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    xcb_get_property_reply_t* extents =
        atom == nullptr ? nullptr
                        : xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<XFrame> frame;
    if (geometry != nullptr && origin != nullptr && extents != nullptr && extents->format == 32 &&
        xcb_get_property_value_length(extents) == 16) {
        const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(extents));  // left, right, top, bottom
        const QMargins extents{static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]), static_cast<int>(e[3])};
        frame = XFrame{QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height).marginsAdded(extents), extents};
    }
    std::free(atom);
    std::free(geometry);
    std::free(origin);
    std::free(extents);
    return frame;
}

std::optional<QRect> outerFrame(const QWidget* window) {
    const std::optional<XFrame> frame = xFrame(window);
    return frame ? std::optional<QRect>(frame->outer) : std::nullopt;
}

}  // namespace qb::webhost::test
