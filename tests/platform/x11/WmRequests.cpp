// Root messages as EWMH describes them for pagers (source indication 2).
#include "WmRequests.h"

#include <cstring>

#include "X11TestServer.h"
#include "platform/x11/X11Window.h"

namespace qb::x11test {

namespace {

// Waits for the server's reply. The 0 (only_if_exists) has the server create an atom it does not
// know yet, so XCB_NONE comes back only when the request itself fails.
xcb_atom_t intern(const x11::X11Connection& c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c.xcb(), xcb_intern_atom(c.xcb(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// A property that is missing and one that is there but empty both give nullopt, so a polling
// caller treats them alike.
std::optional<std::uint32_t> first(const x11::X11Connection& c, xcb_window_t window, xcb_atom_t property) {
    auto values = x11::X11Windows::cardinals(c, window, property, XCB_ATOM_CARDINAL);
    if (!values || values->empty()) return std::nullopt;
    return (*values)[0];
}

}  // namespace

void requestDesktopCount(const x11::X11Connection& c, std::uint32_t count) {
    x11::X11Windows::sendRootMessage(c, c.root(), intern(c, "_NET_NUMBER_OF_DESKTOPS"), count);
}

std::optional<std::uint32_t> desktopCount(const x11::X11Connection& c) {
    return first(c, c.root(), intern(c, "_NET_NUMBER_OF_DESKTOPS"));
}

void requestCurrentDesktop(const x11::X11Connection& c, std::uint32_t index) {
    x11::X11Windows::sendRootMessage(c, c.root(), c.atoms().currentDesktop, index, XCB_CURRENT_TIME);
}

// The message names the window it is about but is sent to the root, where the manager listens. The
// last value, 2, marks the sender as a pager.
void requestWindowDesktop(const x11::X11Connection& c, xcb_window_t window, std::uint32_t index) {
    x11::X11Windows::sendRootMessage(c, window, c.atoms().wmDesktop, index, 2);
}

std::optional<std::uint32_t> windowDesktop(const x11::X11Connection& c, xcb_window_t window) {
    return first(c, window, c.atoms().wmDesktop);
}

// Sends the probe's request at once, behind what this connection has already sent. Only a
// reference to the connection is kept, and the destructor uses it, so the connection must outlive
// the barrier.
ManagerBarrier::ManagerBarrier(const x11::X11Connection& c) : connection_(c) {
    probe_ = xcb_generate_id(c.xcb());
    if (X11TestServer::windowManager() != "kwin_x11") {
        xcb_create_window(c.xcb(), XCB_COPY_FROM_PARENT, probe_, c.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        // The probe is never mapped on this path: the request exists for windows that are not
        // shown yet.
        x11::X11Windows::sendRootMessage(c, probe_, intern(c, "_NET_REQUEST_FRAME_EXTENTS"), 0);
        return;
    }
    // KWin does not answer that request: a dock of one pixel that takes no focus is mapped
    // instead, and the manager has handled every earlier request once it has managed it.
    mapped_ = true;
    xcb_create_window(c.xcb(), XCB_COPY_FROM_PARENT, probe_, c.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t dock = c.atoms().typeDock;
    // The type and the hints are set before the window is mapped, because the manager reads them
    // when it takes the window on.
    xcb_change_property(c.xcb(), XCB_PROP_MODE_REPLACE, probe_, c.atoms().windowType, XCB_ATOM_ATOM, 32, 1, &dock);
    const std::uint32_t hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};  // InputHint, input false
    xcb_change_property(c.xcb(), XCB_PROP_MODE_REPLACE, probe_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_map_window(c.xcb(), probe_);
    // xcb holds requests in a buffer; this sends them now instead of at the first poll.
    c.flush();
}

ManagerBarrier::~ManagerBarrier() {
    xcb_destroy_window(connection_.xcb(), probe_);
    connection_.flush();
}

// Asks afresh at each call and keeps no result, so it can be polled.
bool ManagerBarrier::answered() const {
    if (mapped_) {
        auto* reply = xcb_get_property_reply(
            connection_.xcb(),
            xcb_get_property(connection_.xcb(), 0, probe_, connection_.atoms().wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr);
        // The manager puts WM_STATE on a window it has taken on. For a property that does not
        // exist the server still replies, with type None, so a reply alone proves nothing.
        const bool managed = reply && reply->type != XCB_NONE;
        std::free(reply);
        return managed;
    }
    // The answer is the property appearing on the probe; its values do not matter, and four zeros
    // count too.
    return x11::X11Windows::cardinals(connection_, probe_, connection_.atoms().frameExtents, XCB_ATOM_CARDINAL)
        .has_value();
}

}  // namespace qb::x11test
