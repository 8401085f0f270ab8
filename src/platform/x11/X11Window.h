// What the backend knows of one client window, read in a single batch of requests, and the
// root-window lists and messages of the window manager (EWMH).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

#include "core/appid/WindowIdentity.h"
#include "platform/ports/AccessibilityPort.h"
#include "platform/ports/Geometry.h"
#include "platform/x11/X11Connection.h"

namespace qb::x11 {

struct FrameExtents {
    std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
};

struct X11Window {
    xcb_window_t id = XCB_NONE;
    port::Rect clientFrame;  // the client's own area, root coordinates
    FrameExtents extents;     // _NET_FRAME_EXTENTS: the manager's decorations around it
    FrameExtents gtkExtents;  // _GTK_FRAME_EXTENTS: the shadow a client draws inside it
    // _NET_WM_DESKTOP: the virtual desktop it is on, allDesktops when sticky; nullopt unset.
    std::optional<std::uint32_t> desktop;
    std::vector<xcb_atom_t> types;   // _NET_WM_WINDOW_TYPE, in order of preference
    std::vector<xcb_atom_t> states;  // _NET_WM_STATE
    // WM_TRANSIENT_FOR: the window it stands over; XCB_NONE when unset. Qt names its own
    // unmapped group leader for a dialog without a parent, so only a window the manager shows
    // is a parent (X11Accessibility).
    xcb_window_t transientFor = XCB_NONE;
    std::optional<std::string> title;
    std::optional<std::int32_t> pid;
    std::string wmInstance;          // WM_CLASS, both parts "" when unset
    std::string wmClass;
    std::optional<std::string> bundleIdentifier;  // our own programs' property
    std::optional<std::string> gtkApplicationId;
    // _NET_STARTUP_ID: the startup-notification id of the launch that asked for the window.
    std::optional<std::string> startupId;
    // WM_NORMAL_HINTS of the client area: its smallest and largest size and its resize steps.
    std::optional<port::Size> minimumClient;
    std::optional<port::Size> maximumClient;
    port::Size increment{1, 1};

    static constexpr std::uint32_t allDesktops = 0xFFFFFFFF;

    // What the user sees as the window: the client frame grown by the manager's decorations
    // and shrunk by the client's own invisible shadow.
    port::Rect outerFrame() const;
    // The size hints in outer-frame units: the client's grown by the decorations and shrunk by
    // the shadow, as outerFrame() is.
    port::SizeHints outerSizeHints() const;
    // Whether it shows on this desktop (unset counts as every desktop).
    bool onDesktop(std::uint32_t current) const;
    bool hasState(xcb_atom_t state) const;
    // "AXStandardWindow", "AXDialog", "AXFloatingWindow" or "AXUnknown" (port::subroleOf), for
    // a window that stands over another client of the manager when `hasParent`.
    std::string_view subrole(const X11Atoms& atoms, bool hasParent) const;
    bool isDesktop(const X11Atoms& atoms) const;
    // What the window tells of its app, with `programs`, its owner's program names
    // (X11WindowCache::programNames).
    WindowIdentity identity(std::vector<std::string> programs) const;

    // Reads everything at once; nullopt when the window is gone (the error is trapped and
    // logged).
    static std::optional<X11Window> read(const X11Connection& connection, xcb_window_t window);
};

namespace X11Windows {

// An EWMH window manager announces itself through _NET_SUPPORTING_WM_CHECK on the root, and
// the child window it names carries the same property pointing at itself.
bool windowManagerPresent(const X11Connection& connection);

// The name the running window manager gives its check window ("Openbox", "Marco", "Xfwm4");
// empty without one.
std::string windowManagerName(const X11Connection& connection);

// _NET_CURRENT_DESKTOP; nullopt when the manager has no desktops.
std::optional<std::uint32_t> currentDesktop(const X11Connection& connection);

// _NET_CLIENT_LIST (mapping order); empty without a window manager.
std::vector<xcb_window_t> clients(const X11Connection& connection);

// _NET_CLIENT_LIST_STACKING reversed: the front-most window first. Without a stacking list,
// _NET_CLIENT_LIST reversed; nullopt (or empty) without either.
std::optional<std::vector<xcb_window_t>> stackedFrontToBack(const X11Connection& connection);
std::vector<xcb_window_t> frontToBack(const X11Connection& connection);

std::optional<xcb_window_t> activeWindow(const X11Connection& connection);

// The owning process: X-Resource client ids when the server has the extension, else
// _NET_WM_PID; nullopt when neither tells.
std::optional<std::int32_t> pid(const X11Connection& connection, xcb_window_t window);

// A 32-bit property as numbers; nullopt when unset or the window is gone.
std::optional<std::vector<std::uint32_t>> cardinals(const X11Connection& connection, xcb_window_t window,
                                                    xcb_atom_t property, xcb_atom_t type);

// The owners of many windows in one exchange (one X-Resource request for all, _NET_WM_PID
// for the rest); same order as `windows`.
std::vector<std::optional<std::int32_t>> pids(const X11Connection& connection, const std::vector<xcb_window_t>& windows);

// Sends an EWMH client message about `window` to the root, as a pager would.
void sendRootMessage(const X11Connection& connection, xcb_window_t window, xcb_atom_t type,
                     std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0, std::uint32_t d3 = 0,
                     std::uint32_t d4 = 0);

// Requests focus and raise with _NET_ACTIVE_WINDOW (source 2: a pager acting for the user)
// and the latest user time stamp; the connection remembers the request.
void activate(const X11Connection& connection, xcb_window_t window);

// Asks for iconic state (ICCCM WM_CHANGE_STATE), which EWMH managers show as hidden.
void minimize(const X11Connection& connection, xcb_window_t window);

// Adds (true) or removes (false) up to two _NET_WM_STATE atoms.
void changeState(const X11Connection& connection, xcb_window_t window, bool add, xcb_atom_t first,
                 xcb_atom_t second = XCB_NONE);

}  // namespace X11Windows

}  // namespace qb::x11
