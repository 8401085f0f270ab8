// Root messages as EWMH describes them for pagers (source indication 2).
#include "WmRequests.h"

#include <cstring>

#include "platform/x11/X11Window.h"

namespace qb::x11test {

namespace {

xcb_atom_t intern(const x11::X11Connection& c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c.xcb(), xcb_intern_atom(c.xcb(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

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

void requestWindowDesktop(const x11::X11Connection& c, xcb_window_t window, std::uint32_t index) {
    x11::X11Windows::sendRootMessage(c, window, c.atoms().wmDesktop, index, 2);
}

std::optional<std::uint32_t> windowDesktop(const x11::X11Connection& c, xcb_window_t window) {
    return first(c, window, c.atoms().wmDesktop);
}

ManagerBarrier::ManagerBarrier(const x11::X11Connection& c) : connection_(c) {
    probe_ = xcb_generate_id(c.xcb());
    xcb_create_window(c.xcb(), XCB_COPY_FROM_PARENT, probe_, c.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    x11::X11Windows::sendRootMessage(c, probe_, intern(c, "_NET_REQUEST_FRAME_EXTENTS"), 0);
}

ManagerBarrier::~ManagerBarrier() {
    xcb_destroy_window(connection_.xcb(), probe_);
    connection_.flush();
}

bool ManagerBarrier::answered() const {
    return x11::X11Windows::cardinals(connection_, probe_, connection_.atoms().frameExtents, XCB_ATOM_CARDINAL)
        .has_value();
}

}  // namespace qb::x11test
