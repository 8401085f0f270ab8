// The window list: managed clients front to back (_NET_CLIENT_LIST_STACKING reversed), each
// row numbered by its X window id, with the outer frame as its bounds (top-left) and layer 0.
#pragma once

#include "platform/ports/WindowServerPort.h"
#include "platform/x11/X11Connection.h"

namespace qb::x11 {

class X11WindowServer : public port::WindowServerPort {
public:
    explicit X11WindowServer(X11Connection& connection) : connection_(connection) {}

    // nullopt without a window manager's stacking list. `onScreenOnly` drops hidden
    // (minimized) windows, `excludeDesktop` drops desktop-type windows. Owner names are the
    // WM_CLASS class, else the process's command name.
    std::optional<std::vector<port::WindowRow>> windowList(bool onScreenOnly, bool excludeDesktop) override;

private:
    X11Connection& connection_;
};

}  // namespace qb::x11
