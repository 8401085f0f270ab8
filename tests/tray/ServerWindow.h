// What the X server and the window manager say of one of the app's windows, read over the
// test's own connection: where its inside lies on the root, the frame the manager put around
// it, and whether the manager decorates it and offers to move and close it.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace qb::tray::test {

struct ServerRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool contains(const ServerRect& r) const {
        return r.x >= x && r.y >= y && r.right() <= right() && r.bottom() <= bottom();
    }
};

inline std::string text(const ServerRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

class ServerWindow {
public:
    ServerWindow(xcb_connection_t* c, xcb_window_t window) : c_(c), window_(window) {}

    // The window's inside on the root; nullopt while it is not viewable.
    std::optional<ServerRect> inside() const {
        auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) return std::nullopt;
        auto* geometry = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
        if (!geometry) return std::nullopt;
        auto* at = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window_, geometry->root, 0, 0),
                                                   nullptr);
        std::optional<ServerRect> out;
        if (at) out = ServerRect{at->dst_x, at->dst_y, geometry->width, geometry->height};
        std::free(at);
        std::free(geometry);
        return out;
    }

    // _NET_FRAME_EXTENTS: left, right, top, bottom; empty when the manager set none.
    std::vector<std::uint32_t> frameExtents() const { return cardinals("_NET_FRAME_EXTENTS"); }

    // The inside grown by the manager's frame.
    std::optional<ServerRect> outside() const {
        auto in = inside();
        const auto extents = frameExtents();
        if (!in || extents.size() != 4) return in;
        return ServerRect{in->x - int(extents[0]), in->y - int(extents[2]), in->width + int(extents[0] + extents[1]),
                          in->height + int(extents[2] + extents[3])};
    }

    bool overrideRedirect() const {
        auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
        const bool out = attributes && attributes->override_redirect;
        std::free(attributes);
        return out;
    }

    // Whether _MOTIF_WM_HINTS asks the manager to draw no decorations.
    bool asksForNoDecorations() const {
        const auto hints = cardinals("_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS");
        const std::uint32_t decorationsGiven = 2;
        return hints.size() >= 3 && (hints[0] & decorationsGiven) && hints[2] == 0;
    }

    // The names of the actions in _NET_WM_ALLOWED_ACTIONS ("_NET_WM_ACTION_CLOSE", ...).
    std::vector<std::string> allowedActions() const {
        std::vector<std::string> names;
        for (std::uint32_t atom : cardinals("_NET_WM_ALLOWED_ACTIONS", "ATOM")) {
            auto* reply = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atom), nullptr);
            if (reply) names.emplace_back(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
            std::free(reply);
        }
        return names;
    }

private:
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t out = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return out;
    }
    std::vector<std::uint32_t> cardinals(const char* name, const char* type = "CARDINAL") const {
        xcb_atom_t want = atom(type);
        if (std::strcmp(type, "CARDINAL") == 0) want = XCB_ATOM_CARDINAL;
        if (std::strcmp(type, "ATOM") == 0) want = XCB_ATOM_ATOM;
        auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, window_, atom(name), want, 0, 64), nullptr);
        std::vector<std::uint32_t> out;
        if (reply && reply->format == 32) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            out.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return out;
    }

    xcb_connection_t* c_;
    xcb_window_t window_;
};

}  // namespace qb::tray::test
