// The system tray of the default screen, as the app's tray icon needs it: the foreground colour
// the tray (the owner of _NET_SYSTEM_TRAY_S<screen>) asks its icons to use
// (_NET_SYSTEM_TRAY_COLORS) and, for a tray that asks none, the panel's pixels around our icon
// (what the screen shows, or under a compositor what the panel's own windows hold);
// with a notice when either changes: a tray that arrives after the app (the login race), one
// that goes away, a panel whose theme changed, our icon docked, moved or exposed.
// Main thread: events reach it through the connection's dispatch.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/look/Palette.h"
#include "platform/x11/X11Connection.h"

namespace qb::x11 {

class X11Tray {
public:
    // The connection must outlive the watch and have StructureNotify selected on the root
    // (the X11 desktop does), where a new tray announces itself; the watch adds
    // SubstructureNotify there, which shows our icon going into a tray.
    explicit X11Tray(X11Connection& connection);
    ~X11Tray();
    X11Tray(const X11Tray&) = delete;
    X11Tray& operator=(const X11Tray&) = delete;

    // The tray's foreground colour for icons; none without a tray or when it offers none.
    std::optional<look::Rgb> foreground() const { return foreground_; }
    // The panel's pixels in a thin ring around this process's icon: as the screen shows them, or
    // while a compositor runs as the panel drew them; empty while the tray offers a foreground,
    // before the icon docked, or when the pixel format is not one we read.
    const std::vector<look::Rgb>& behind() const { return behind_; }
    // Whether a tray runs now.
    bool present() const { return manager_ != XCB_NONE; }

    // Runs after the tray came, went or changed its colours, or the pixels behind the icon
    // changed.
    void setOnChange(std::function<void()> changed) { changed_ = std::move(changed); }
    // Runs when our icon docked in a tray and shows: panels draw what they hold after they map
    // it, so the owner may want to look again a little later (lookAgain).
    void setOnIconShown(std::function<void()> shown) { shown_ = std::move(shown); }
    // Reads the pixels behind the icon again; runs the change callback when they changed.
    void lookAgain();

private:
    void onEvent(const xcb_generic_event_t& event);
    // Reads the selection's owner and its colours again; true when anything changed.
    bool reread();
    // Whether `window` is this process's tray icon: it carries _XEMBED_INFO and, unlike every
    // other window of ours, bypasses the window manager.
    bool ourIcon(xcb_window_t window);
    void dock(xcb_window_t icon);
    // Forgets the icon; the next read finds nothing behind it.
    void undock();
    // Reads the ring around the icon; true when it changed.
    bool readBehind();

    X11Connection& connection_;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t manager_atom_ = XCB_NONE;
    xcb_atom_t colors_ = XCB_NONE;
    xcb_atom_t xembedInfo_ = XCB_NONE;
    xcb_atom_t pid_ = XCB_NONE;
    xcb_atom_t compositor_ = XCB_NONE;  // _NET_WM_CM_S<screen>, owned while a compositor runs
    xcb_window_t manager_ = XCB_NONE;
    std::optional<look::Rgb> foreground_;
    // Our icon once a tray took it in, and the panel's window under the root that holds it.
    xcb_window_t icon_ = XCB_NONE;
    xcb_window_t panel_ = XCB_NONE;
    std::vector<xcb_window_t> holders_;  // the icon's parent, its parent, ... up to the panel
    std::vector<look::Rgb> behind_;
    std::function<void()> changed_;
    std::function<void()> shown_;
    int listener_ = 0;
};

}  // namespace qb::x11
