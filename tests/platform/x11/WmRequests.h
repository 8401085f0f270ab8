// Requests a pager or a session would send the window manager, for tests that need several
// virtual desktops or must know the manager has handled what was sent before. Nothing here
// waits: callers poll with their own loop.
#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

#include "platform/x11/X11Connection.h"

namespace qb::x11test {

// _NET_NUMBER_OF_DESKTOPS: asks for `count` desktops; reads the number in force.
void requestDesktopCount(const x11::X11Connection& connection, std::uint32_t count);
std::optional<std::uint32_t> desktopCount(const x11::X11Connection& connection);

// _NET_CURRENT_DESKTOP: switches to desktop `index` (0-based).
void requestCurrentDesktop(const x11::X11Connection& connection, std::uint32_t index);

// _NET_WM_DESKTOP: moves a window to desktop `index`, or to all of them with 0xFFFFFFFF;
// reads the desktop a window is on.
void requestWindowDesktop(const x11::X11Connection& connection, xcb_window_t window, std::uint32_t index);
std::optional<std::uint32_t> windowDesktop(const x11::X11Connection& connection, xcb_window_t window);

// A barrier with the manager: managers handle client messages in the order they arrive, so
// once it has answered this request (_NET_REQUEST_FRAME_EXTENTS on a window of our own) it
// has handled every message sent before. Poll `answered` until true, then `end` the probe.
// Under KWin, which does not answer that request, the probe is a small dock it must manage.
class ManagerBarrier {
public:
    explicit ManagerBarrier(const x11::X11Connection& connection);
    ~ManagerBarrier();
    ManagerBarrier(const ManagerBarrier&) = delete;
    ManagerBarrier& operator=(const ManagerBarrier&) = delete;

    bool answered() const;

private:
    const x11::X11Connection& connection_;
    xcb_window_t probe_ = XCB_NONE;
    bool mapped_ = false;
};

}  // namespace qb::x11test
