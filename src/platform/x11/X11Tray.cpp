// The tray manager protocol's side we need: the selection's owner, its MANAGER announcement
// on the root, its destruction, and the colour property it may change at any time; and, for a
// tray without that property, where our icon went and what the panel shows around it.
#include "platform/x11/X11Tray.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <string>

#include "platform/x11/X11ErrorTrap.h"

namespace qb::x11 {

namespace {

xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// A 16-bit channel of the property, to 8 bits.
std::uint8_t channel(std::uint32_t value) { return static_cast<std::uint8_t>((value & 0xFFFF) * 255 / 65535); }

// How far around the icon the panel is read: close enough to stay clear of the neighbours that
// trays space a few pixels away.
constexpr int ring = 2;

struct Area {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    Area meet(const Area& o) const {
        const int left = std::max(x, o.x), top = std::max(y, o.y);
        const int right = std::min(x + width, o.x + o.width), bottom = std::min(y + height, o.y + o.height);
        return {left, top, right - left, bottom - top};
    }
};

// Where `window` is on the screen; none when it is gone.
std::optional<Area> onScreen(xcb_connection_t* c, X11ErrorTrap& trap, xcb_window_t window, xcb_window_t root) {
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto atCookie = xcb_translate_coordinates(c, window, root, 0, 0);
    auto geometry = trap.reply(xcb_get_geometry_reply, geometryCookie);
    auto at = trap.reply(xcb_translate_coordinates_reply, atCookie);
    if (!geometry || !at) return std::nullopt;
    return Area{at->dst_x, at->dst_y, geometry->width, geometry->height};
}

// One colour channel of a pixel, by its mask in the visual, to 8 bits.
std::uint8_t byMask(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

const xcb_visualtype_t* visualType(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id) return v.data;
        }
    }
    return nullptr;
}

struct Pixels {
    std::vector<look::Rgb> rgb;
    bool opaque = true;  // no pixel lets what is under it show through
};

// The pixels of `area` (root coordinates, inside the screen and inside the window, which lies at
// `at`) as the window holds them, row by row; empty unless they are 32 bits with a true-colour
// visual, as on every server in use. Colours with an alpha channel are taken as they stand,
// premultiplied, as if over black.
Pixels windowPixels(X11Connection& connection, X11ErrorTrap& trap, xcb_window_t window, const Area& at, const Area& area) {
    xcb_connection_t* c = connection.xcb();
    auto image = trap.reply(xcb_get_image_reply,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(area.x - at.x),
                                          static_cast<std::int16_t>(area.y - at.y), static_cast<std::uint16_t>(area.width),
                                          static_cast<std::uint16_t>(area.height), ~0u));
    if (!image) return {};
    const xcb_visualtype_t* visual = visualType(connection.screen(), image->visual);
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return {};
    const xcb_setup_t* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == image->depth) bitsPerPixel = f.data->bits_per_pixel;
    }
    const std::size_t count = static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height);
    if (bitsPerPixel != 32 || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4) return {};
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // A 32-bit deep window keeps its alpha in the bits its colours leave.
    const std::uint32_t alpha =
        image->depth == 32 ? ~(visual->red_mask | visual->green_mask | visual->blue_mask) : std::uint32_t{0};
    Pixels out;
    out.rgb.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 4 * i;
        const std::uint32_t pixel = lsbFirst ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24
                                             : p[3] | p[2] << 8 | p[1] << 16 | static_cast<std::uint32_t>(p[0]) << 24;
        out.rgb.push_back({byMask(pixel, visual->red_mask), byMask(pixel, visual->green_mask), byMask(pixel, visual->blue_mask)});
        if (alpha != 0 && (pixel & alpha) != alpha) out.opaque = false;
    }
    return out;
}

// The pixels of `area` (root coordinates, inside the screen), row by row; empty when unreadable.
// Without a compositor they are the screen's: what shows there is what the panel drew, and when a
// window that covered it goes, the icon is exposed and read again. Under a compositor the screen
// shows what the compositor last painted, which lags behind the panel and may still be a window
// that has gone (a login splash), with no exposure to tell; the panel's windows keep what it drew.
// Of the icon's `holders` (its parent, that one's parent, ... up to the panel) the nearest that
// takes in the whole area is read, and one that lets what is under it show through (a tray
// drawn over its panel) is passed over for the next.
std::vector<look::Rgb> panelPixels(X11Connection& connection, X11ErrorTrap& trap, bool composited,
                                   const std::vector<xcb_window_t>& holders, const Area& area) {
    const xcb_screen_t* screen = connection.screen();
    if (composited) {
        Pixels seen;
        for (xcb_window_t holder : holders) {
            const auto at = onScreen(connection.xcb(), trap, holder, screen->root);
            if (!at || at->meet(area).width != area.width || at->meet(area).height != area.height) continue;
            Pixels pixels = windowPixels(connection, trap, holder, *at, area);
            if (pixels.rgb.empty()) continue;
            seen = std::move(pixels);
            if (seen.opaque) break;
        }
        if (!seen.rgb.empty()) return seen.rgb;
    }
    return windowPixels(connection, trap, screen->root, Area{0, 0, screen->width_in_pixels, screen->height_in_pixels}, area).rgb;
}

}  // namespace

X11Tray::X11Tray(X11Connection& connection) : connection_(connection) {
    xcb_connection_t* c = connection_.xcb();
    selection_ = intern(c, "_NET_SYSTEM_TRAY_S" + std::to_string(connection_.screenNumber()));
    manager_atom_ = intern(c, "MANAGER");
    colors_ = intern(c, "_NET_SYSTEM_TRAY_COLORS");
    xembedInfo_ = intern(c, "_XEMBED_INFO");
    pid_ = intern(c, "_NET_WM_PID");
    compositor_ = intern(c, "_NET_WM_CM_S" + std::to_string(connection_.screenNumber()));
    {
        // A tray takes our icon from the root into its panel: SubstructureNotify on the root shows
        // it. The mask is this connection's own, so what the desktop selected there stays.
        X11ErrorTrap trap(c, connection_.log(), "watch the system tray");
        auto attributes = trap.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, connection_.root()));
        const std::uint32_t mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, connection_.root(), XCB_CW_EVENT_MASK, &mask);
    }
    listener_ = connection_.addListener([this](const xcb_generic_event_t& event) { onEvent(event); });
    reread();
}

X11Tray::~X11Tray() { connection_.removeListener(listener_); }

void X11Tray::onEvent(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7F;
    bool look = false;
    bool pixels = false;
    bool shown = false;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        look = message.type == manager_atom_ && message.format == 32 && message.data.data32[1] == selection_;
    } else if (type == XCB_DESTROY_NOTIFY) {
        const xcb_window_t window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
        look = manager_ != XCB_NONE && window == manager_;
        if (icon_ != XCB_NONE && (window == icon_ || window == panel_)) {
            undock();
            pixels = true;
        }
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        look = manager_ != XCB_NONE && property.window == manager_ && property.atom == colors_;
    } else if (type == XCB_REPARENT_NOTIFY) {
        const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (reparent.window == icon_) {
            // Back on the root: its tray went away and took nothing with it.
            if (reparent.parent == connection_.root()) {
                undock();
                pixels = true;
            }
        } else if (reparent.event == connection_.root() && reparent.parent != connection_.root() && ourIcon(reparent.window)) {
            // The tray may have mapped it before our watch on it began.
            dock(reparent.window);
            pixels = shown = true;
        }
    } else if (type == XCB_MAP_NOTIFY) {
        pixels = shown = icon_ != XCB_NONE && reinterpret_cast<const xcb_map_notify_event_t&>(event).window == icon_;
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const xcb_window_t window = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
        pixels = icon_ != XCB_NONE && (window == icon_ || window == panel_);
    } else if (type == XCB_EXPOSE) {
        const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        pixels = icon_ != XCB_NONE && expose.window == icon_ && expose.count == 0;
    }
    bool changed = false;
    if (look) changed = reread();
    if (pixels) changed = readBehind() || changed;
    if (changed && changed_) changed_();
    if (shown && shown_) shown_();
}

void X11Tray::lookAgain() {
    if (readBehind() && changed_) changed_();
}

bool X11Tray::ourIcon(xcb_window_t window) {
    xcb_connection_t* c = connection_.xcb();
    X11ErrorTrap trap(c, connection_.log(), "read a docked window");
    trap.expect(XCB_WINDOW);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto pidCookie = xcb_get_property(c, 0, window, pid_, XCB_ATOM_CARDINAL, 0, 1);
    const auto infoCookie = xcb_get_property(c, 0, window, xembedInfo_, XCB_GET_PROPERTY_TYPE_ANY, 0, 2);
    auto attributes = trap.reply(xcb_get_window_attributes_reply, attributesCookie);
    auto pid = trap.reply(xcb_get_property_reply, pidCookie);
    auto info = trap.reply(xcb_get_property_reply, infoCookie);
    // Qt puts _XEMBED_INFO on every window of ours, and the window manager takes each of our
    // windows into a frame of its own. The icon passes the manager by (override-redirect), so
    // only a tray ever takes it in.
    if (!attributes || !attributes->override_redirect) return false;
    if (!pid || !info || pid->format != 32 || xcb_get_property_value_length(pid.get()) < 4 || info->type == XCB_NONE) {
        return false;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get())) == static_cast<std::uint32_t>(::getpid());
}

void X11Tray::dock(xcb_window_t icon) {
    xcb_connection_t* c = connection_.xcb();
    X11ErrorTrap trap(c, connection_.log(), "follow the tray icon");
    trap.expect(XCB_WINDOW);
    // Its mapping, moves and exposures from now on.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(c, icon, XCB_CW_EVENT_MASK, &mask);
    // The windows that hold it, up to the panel: the one under the root.
    std::vector<xcb_window_t> holders;
    xcb_window_t panel = icon;
    for (int depth = 0; depth < 32; ++depth) {
        auto tree = trap.reply(xcb_query_tree_reply, xcb_query_tree(c, panel));
        if (!tree) return;
        if (tree->parent == tree->root || tree->parent == XCB_NONE) break;
        panel = tree->parent;
        holders.push_back(panel);
    }
    icon_ = icon;
    panel_ = panel;
    holders_ = std::move(holders);
    connection_.flush();
}

void X11Tray::undock() {
    icon_ = XCB_NONE;
    panel_ = XCB_NONE;
    holders_.clear();
}

bool X11Tray::readBehind() {
    std::vector<look::Rgb> behind;
    if (icon_ != XCB_NONE && !foreground_) {
        xcb_connection_t* c = connection_.xcb();
        X11ErrorTrap trap(c, connection_.log(), "read the panel behind the tray icon");
        trap.expect(XCB_WINDOW);
        trap.expect(XCB_DRAWABLE);
        trap.expect(XCB_MATCH);
        const xcb_screen_t* screen = connection_.screen();
        const auto compositorCookie = xcb_get_selection_owner(c, compositor_);
        const auto icon = onScreen(c, trap, icon_, screen->root);
        const auto panel = onScreen(c, trap, panel_, screen->root);
        auto compositor = trap.reply(xcb_get_selection_owner_reply, compositorCookie);
        const bool composited = compositor && compositor->owner != XCB_NONE;
        if (icon && panel && !icon->empty()) {
            const Area outer = Area{icon->x - ring, icon->y - ring, icon->width + 2 * ring, icon->height + 2 * ring}
                                   .meet(*panel)
                                   .meet(Area{0, 0, screen->width_in_pixels, screen->height_in_pixels});
            if (!outer.empty()) {
                const std::vector<look::Rgb> pixels = panelPixels(connection_, trap, composited, holders_, outer);
                for (std::size_t i = 0; i < pixels.size(); ++i) {
                    const int x = outer.x + static_cast<int>(i % static_cast<std::size_t>(outer.width));
                    const int y = outer.y + static_cast<int>(i / static_cast<std::size_t>(outer.width));
                    if (!icon->contains(x, y)) behind.push_back(pixels[i]);
                }
            }
        }
    }
    if (behind == behind_) return false;
    behind_ = std::move(behind);
    return true;
}

bool X11Tray::reread() {
    xcb_connection_t* c = connection_.xcb();
    X11ErrorTrap trap(c, connection_.log(), "read the system tray");
    auto owner = trap.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(c, selection_));
    const xcb_window_t manager = owner ? owner->owner : XCB_NONE;
    std::optional<look::Rgb> foreground;
    if (manager != XCB_NONE) {
        // Its destruction and colour changes reach us from now on.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, manager, XCB_CW_EVENT_MASK, &mask);
        // Four colours of three 16-bit channels each: foreground, error, warning, success.
        auto reply = trap.reply(xcb_get_property_reply, xcb_get_property(c, 0, manager, colors_, XCB_ATOM_CARDINAL, 0, 12));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 12) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            foreground = look::Rgb{channel(v[0]), channel(v[1]), channel(v[2])};
        }
    }
    connection_.flush();
    const bool changed = manager != manager_ || foreground != foreground_;
    manager_ = manager;
    foreground_ = foreground;
    // The panel's pixels count only while the tray names no colour.
    const bool pixels = readBehind();
    return changed || pixels;
}

}  // namespace qb::x11
