// The forger; see ForgedEvents.h.
#include "ForgedEvents.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// xcb/xkb.h names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace qb::x11test {

namespace {
// Every core event mask: an event sent to the root reaches each client that selected any.
constexpr std::uint32_t everyMask = 0x01FFFFFF;
}  // namespace

// Looks up once what the later calls share: the first screen's root, the grab list atom and the
// XKB event code. A failed lookup of the last two leaves its default in place.
ForgedEvents::ForgedEvents(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        // xcb_connect returns an object even on failure, and the destructor does not run when a
        // constructor throws, so it is released here.
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to " + display);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const char name[] = "_QUILLBAY_GRABS";
    // The 0 lets the server create the atom when no client has named it yet.
    auto* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    if (atom) grabList_ = atom->atom;
    std::free(atom);
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_, &xcb_xkb_id);
    // XKB sends all its events under this one code; 0 stays as the sign that the extension is
    // absent.
    if (xkb && xkb->present) xkbEvent_ = xkb->first_event;
}

ForgedEvents::~ForgedEvents() { xcb_disconnect(connection_); }

xcb_window_t ForgedEvents::grabListWindow() {
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) return XCB_NONE;
    xcb_window_t found = XCB_NONE;
    // Points into the tree reply, which must therefore outlive the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
        // Asks for zero length, as only the format matters: it is 0 on a window without the
        // property.
        auto* list = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, children[i], grabList_, XCB_ATOM_CARDINAL, 0, 0), nullptr);
        if (list && list->format == 32) found = children[i];
        std::free(list);
    }
    std::free(tree);
    return found;
}

xcb_window_t ForgedEvents::focus() {
    auto* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const xcb_window_t window = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return window;
}

// Only queues the event; a later sync or keyboardChanges pushes it out to the server.
void ForgedEvents::key(xcb_window_t to, bool press, xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time) {
    xcb_key_press_event_t event{};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = keycode;
    event.time = time;
    event.root = root_;
    event.event = root_;
    event.child = XCB_NONE;
    event.state = state;
    event.same_screen = 1;
    send(to, &event, sizeof event);
}

void ForgedEvents::keyboardChanges(xcb_window_t to, int count) {
    for (int i = 0; i < count; ++i) {
        xcb_mapping_notify_event_t core{};
        core.response_type = XCB_MAPPING_NOTIFY;
        core.request = XCB_MAPPING_KEYBOARD;
        // Keycodes 8 to 255, the whole range the protocol allows: 8 + 248 = 256.
        core.first_keycode = 8;
        core.count = 248;
        send(to, &core, sizeof core);
        if (xkbEvent_ == 0) continue;
        xcb_xkb_map_notify_event_t xkb{};
        xkb.response_type = xkbEvent_;
        // Tells the map notice apart from other XKB events, which share its response type.
        xkb.xkbType = XCB_XKB_MAP_NOTIFY;
        xkb.deviceID = 3;
        xkb.changed = XCB_XKB_MAP_PART_KEY_SYMS;
        send(to, &xkb, sizeof xkb);
    }
    xcb_flush(connection_);
}

// The server handles one connection's requests in order, so a reply to this query means the
// earlier sends are done. Asking for the reply also flushes the queue.
void ForgedEvents::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

void ForgedEvents::send(xcb_window_t to, const void* event, std::size_t size) {
    // An event sent to the window's maker alone (mask 0) or to every client that selected
    // anything on the root.
    const std::uint32_t mask = to == root_ ? everyMask : 0;
    // xcb_send_event reads 32 bytes whatever the event's size, so shorter events are padded with
    // zeros.
    char bytes[32] = {};
    std::memcpy(bytes, event, std::min(size, sizeof bytes));
    xcb_send_event(connection_, 0, to, mask, bytes);
}

}  // namespace qb::x11test
