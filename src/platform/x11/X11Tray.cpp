// The tray manager protocol's side we need: the selection's owner, its MANAGER announcement
// on the root, its destruction, and the colour property it may change at any time.
#include "platform/x11/X11Tray.h"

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

}  // namespace

X11Tray::X11Tray(X11Connection& connection) : connection_(connection) {
    xcb_connection_t* c = connection_.xcb();
    selection_ = intern(c, "_NET_SYSTEM_TRAY_S" + std::to_string(connection_.screenNumber()));
    manager_atom_ = intern(c, "MANAGER");
    colors_ = intern(c, "_NET_SYSTEM_TRAY_COLORS");
    listener_ = connection_.addListener([this](const xcb_generic_event_t& event) { onEvent(event); });
    reread();
}

X11Tray::~X11Tray() { connection_.removeListener(listener_); }

void X11Tray::onEvent(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7F;
    bool look = false;
    if (type == XCB_CLIENT_MESSAGE) {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        look = message.type == manager_atom_ && message.format == 32 && message.data.data32[1] == selection_;
    } else if (type == XCB_DESTROY_NOTIFY) {
        look = manager_ != XCB_NONE && reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == manager_;
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        look = manager_ != XCB_NONE && property.window == manager_ && property.atom == colors_;
    }
    if (look && reread() && changed_) changed_();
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
    return changed;
}

}  // namespace qb::x11
