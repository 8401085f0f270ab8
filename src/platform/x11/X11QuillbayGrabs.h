// The key grabs each Quillbay on this X server holds, so that a chord another Quillbay took
// first (the app of another home on the same display) is told as that, never as the desktop's:
// every app lists its grabs on a window of its own, an unmapped child of the root that goes
// with its connection, and reads the other apps' lists when a grab of its own is refused.
#pragma once

#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "platform/x11/X11Connection.h"

namespace qb::x11 {

class X11QuillbayGrabs {
public:
    struct Grab {
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;  // without lock modifiers
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    // Makes the window; `connection` must outlive this object.
    explicit X11QuillbayGrabs(X11Connection& connection);
    ~X11QuillbayGrabs();
    X11QuillbayGrabs(const X11QuillbayGrabs&) = delete;
    X11QuillbayGrabs& operator=(const X11QuillbayGrabs&) = delete;

    // Replaces this app's list.
    void publish(const std::vector<Grab>& grabs);

    // Whether another app's list holds the grab. Reads every child of the root: call it for
    // refusals only.
    bool heldByAnother(Grab grab) const;

private:
    X11Connection& connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t atom_ = XCB_NONE;
};

}  // namespace qb::x11
