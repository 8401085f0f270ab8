// Interning sends every request before reading any reply, so start-up costs one round trip.
#include "platform/x11/X11Atoms.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace qb::x11 {

// Builds a fresh X11Atoms from a table that pairs each atom name with the member that receives its
// value. The first loop sends the requests and keeps their cookies, the second collects the
// replies, and index i ties a name, its cookie and its member together in both. The result is
// returned by value, and the X11Connection constructor stores it after it has found its screen.
X11Atoms X11Atoms::intern(xcb_connection_t* connection) {
    X11Atoms atoms;
    // The count is written out and must equal the number of rows: more rows do not compile, while
    // fewer leave pairs with a null name that strlen below would read. A new atom needs a field in
    // X11Atoms, a row here and a higher count.
    const std::array<std::pair<const char*, xcb_atom_t X11Atoms::*>, 42> names = {{
        {"UTF8_STRING", &X11Atoms::utf8String},
        {"WM_PROTOCOLS", &X11Atoms::wmProtocols},
        {"WM_DELETE_WINDOW", &X11Atoms::wmDeleteWindow},
        {"WM_CHANGE_STATE", &X11Atoms::wmChangeState},
        {"WM_STATE", &X11Atoms::wmState},
        {"_NET_SUPPORTING_WM_CHECK", &X11Atoms::supportingWmCheck},
        {"_NET_CLIENT_LIST", &X11Atoms::clientList},
        {"_NET_CLIENT_LIST_STACKING", &X11Atoms::clientListStacking},
        {"_NET_ACTIVE_WINDOW", &X11Atoms::activeWindow},
        {"_NET_CURRENT_DESKTOP", &X11Atoms::currentDesktop},
        {"_NET_WORKAREA", &X11Atoms::workarea},
        {"_NET_WM_NAME", &X11Atoms::wmName},
        {"_NET_WM_PID", &X11Atoms::wmPid},
        {"_NET_WM_DESKTOP", &X11Atoms::wmDesktop},
        {"_NET_FRAME_EXTENTS", &X11Atoms::frameExtents},
        {"_GTK_FRAME_EXTENTS", &X11Atoms::gtkFrameExtents},
        {"_NET_MOVERESIZE_WINDOW", &X11Atoms::moveResizeWindow},
        {"_NET_CLOSE_WINDOW", &X11Atoms::closeWindow},
        {"_NET_WM_STRUT", &X11Atoms::strut},
        {"_NET_WM_STRUT_PARTIAL", &X11Atoms::strutPartial},
        {"_NET_WM_STATE", &X11Atoms::netWmState},
        {"_NET_WM_STATE_HIDDEN", &X11Atoms::stateHidden},
        {"_NET_WM_STATE_FULLSCREEN", &X11Atoms::stateFullscreen},
        {"_NET_WM_STATE_MAXIMIZED_VERT", &X11Atoms::stateMaximizedVert},
        {"_NET_WM_STATE_MAXIMIZED_HORZ", &X11Atoms::stateMaximizedHorz},
        {"_NET_WM_STATE_MODAL", &X11Atoms::stateModal},
        {"_NET_WM_WINDOW_TYPE", &X11Atoms::windowType},
        {"_NET_WM_WINDOW_TYPE_NORMAL", &X11Atoms::typeNormal},
        {"_NET_WM_WINDOW_TYPE_DIALOG", &X11Atoms::typeDialog},
        {"_NET_WM_WINDOW_TYPE_UTILITY", &X11Atoms::typeUtility},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", &X11Atoms::typeToolbar},
        {"_NET_WM_WINDOW_TYPE_MENU", &X11Atoms::typeMenu},
        {"_NET_WM_WINDOW_TYPE_SPLASH", &X11Atoms::typeSplash},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", &X11Atoms::typeNotification},
        {"_NET_WM_WINDOW_TYPE_DOCK", &X11Atoms::typeDock},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &X11Atoms::typeDesktop},
        {"_NET_WM_ALLOWED_ACTIONS", &X11Atoms::allowedActions},
        {"_NET_WM_ACTION_CLOSE", &X11Atoms::actionClose},
        {"_GTK_APPLICATION_ID", &X11Atoms::gtkApplicationId},
        {"_NET_STARTUP_ID", &X11Atoms::startupId},
        {bundleIdentifierProperty, &X11Atoms::bundleIdentifier},
        {"_QUILLBAY_GRABS", &X11Atoms::quillbayGrabs},
    }};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The 0 is only_if_exists: the server creates a name nobody has interned yet instead of
        // answering XCB_NONE. The length excludes the terminator, so "WM_STATE" is sent as 8.
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(names[i].first)),
                                     names[i].first);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        // A failed request gives a null reply; going on to the next one leaves this member at
        // XCB_NONE and still collects the remaining cookies.
        if (!reply) continue;
        atoms.*(names[i].second) = reply->atom;
        // xcb allocates each reply with malloc and leaves it to the caller to free.
        std::free(reply);
    }
    return atoms;
}

}  // namespace qb::x11
