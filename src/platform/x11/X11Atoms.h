// The atoms the X11 backend speaks in, interned once per connection.
#pragma once

#include <xcb/xcb.h>

namespace qb::x11 {

// The property our own programs set on their top-level windows (UTF8_STRING): the bundle
// identifier the workspace reports for them ("app.quillbay.mac" for the app, a web app's own
// identifier for a web app).
inline constexpr const char* bundleIdentifierProperty = "_QUILLBAY_BUNDLE_ID";

struct X11Atoms {
    xcb_atom_t utf8String = XCB_NONE;
    xcb_atom_t wmProtocols = XCB_NONE;
    xcb_atom_t wmDeleteWindow = XCB_NONE;
    xcb_atom_t wmChangeState = XCB_NONE;
    xcb_atom_t wmState = XCB_NONE;
    xcb_atom_t supportingWmCheck = XCB_NONE;
    xcb_atom_t clientList = XCB_NONE;
    xcb_atom_t clientListStacking = XCB_NONE;
    xcb_atom_t activeWindow = XCB_NONE;
    xcb_atom_t currentDesktop = XCB_NONE;
    xcb_atom_t workarea = XCB_NONE;
    xcb_atom_t wmName = XCB_NONE;
    xcb_atom_t wmPid = XCB_NONE;
    xcb_atom_t wmDesktop = XCB_NONE;
    xcb_atom_t frameExtents = XCB_NONE;
    xcb_atom_t gtkFrameExtents = XCB_NONE;
    xcb_atom_t moveResizeWindow = XCB_NONE;
    xcb_atom_t closeWindow = XCB_NONE;
    xcb_atom_t strut = XCB_NONE;
    xcb_atom_t strutPartial = XCB_NONE;
    xcb_atom_t netWmState = XCB_NONE;  // _NET_WM_STATE
    xcb_atom_t stateHidden = XCB_NONE;
    xcb_atom_t stateFullscreen = XCB_NONE;
    xcb_atom_t stateMaximizedVert = XCB_NONE;
    xcb_atom_t stateMaximizedHorz = XCB_NONE;
    xcb_atom_t stateModal = XCB_NONE;
    xcb_atom_t windowType = XCB_NONE;
    xcb_atom_t typeNormal = XCB_NONE;
    xcb_atom_t typeDialog = XCB_NONE;
    xcb_atom_t typeUtility = XCB_NONE;
    xcb_atom_t typeToolbar = XCB_NONE;
    xcb_atom_t typeMenu = XCB_NONE;
    xcb_atom_t typeSplash = XCB_NONE;
    xcb_atom_t typeNotification = XCB_NONE;
    xcb_atom_t typeDock = XCB_NONE;
    xcb_atom_t typeDesktop = XCB_NONE;
    xcb_atom_t allowedActions = XCB_NONE;
    xcb_atom_t actionClose = XCB_NONE;
    xcb_atom_t gtkApplicationId = XCB_NONE;
    xcb_atom_t startupId = XCB_NONE;  // _NET_STARTUP_ID
    xcb_atom_t bundleIdentifier = XCB_NONE;
    xcb_atom_t quillbayGrabs = XCB_NONE;  // _QUILLBAY_GRABS: the chords each running app holds

    // Interns every atom in one round of requests. Atoms the server could not intern stay
    // XCB_NONE, which matches no property.
    static X11Atoms intern(xcb_connection_t* connection);
};

}  // namespace qb::x11
