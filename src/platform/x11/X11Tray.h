// The system tray of the default screen, as the app's tray icon needs it: the foreground colour
// the tray (the owner of _NET_SYSTEM_TRAY_S<screen>) asks its icons to use
// (_NET_SYSTEM_TRAY_COLORS), with a notice when it changes: a tray that arrives after the app
// (the login race), one that goes away, a panel whose theme changed.
// Main thread: events reach it through the connection's dispatch.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <optional>

#include "core/look/Palette.h"
#include "platform/x11/X11Connection.h"

namespace qb::x11 {

class X11Tray {
public:
    // The connection must outlive the watch and have StructureNotify selected on the root
    // (the X11 desktop does), where a new tray announces itself.
    explicit X11Tray(X11Connection& connection);
    ~X11Tray();
    X11Tray(const X11Tray&) = delete;
    X11Tray& operator=(const X11Tray&) = delete;

    // The tray's foreground colour for icons; none without a tray or when it offers none.
    std::optional<look::Rgb> foreground() const { return foreground_; }
    // Whether a tray runs now.
    bool present() const { return manager_ != XCB_NONE; }

    // Runs after the tray came, went or changed its colours.
    void setOnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    void onEvent(const xcb_generic_event_t& event);
    // Reads the selection's owner and its colours again; true when anything changed.
    bool reread();

    X11Connection& connection_;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t manager_atom_ = XCB_NONE;
    xcb_atom_t colors_ = XCB_NONE;
    xcb_window_t manager_ = XCB_NONE;
    std::optional<look::Rgb> foreground_;
    std::function<void()> changed_;
    int listener_ = 0;
};

}  // namespace qb::x11
