// Rows are built from one read of each window; a window that closes while the list is built
// is left out rather than reported half-read. On screen means shown and on the current
// virtual desktop (or on all of them).
#include "platform/x11/X11WindowServer.h"

#include "platform/x11/X11ProcessInfo.h"
#include "platform/x11/X11Window.h"

namespace qb::x11 {

std::optional<std::vector<port::WindowRow>> X11WindowServer::windowList(bool onScreenOnly, bool excludeDesktop) {
    auto stacking = X11Windows::stackedFrontToBack(connection_);
    if (!stacking) return std::nullopt;
    const X11Atoms& atoms = connection_.atoms();
    const std::optional<std::uint32_t> desktop = X11Windows::currentDesktop(connection_);
    std::vector<port::WindowRow> rows;
    for (xcb_window_t id : *stacking) {
        auto window = X11Window::read(connection_, id);
        if (!window) continue;
        const bool hidden = window->hasState(atoms.stateHidden) || (desktop && !window->onDesktop(*desktop));
        if (onScreenOnly && hidden) continue;
        if (excludeDesktop && window->isDesktop(atoms)) continue;
        port::WindowRow row;
        row.layer = 0;
        row.number = window->id;
        row.ownerPid = window->pid;
        row.bounds = window->outerFrame();
        if (!window->wmClass.empty()) {
            row.ownerName = window->wmClass;
        } else if (window->pid) {
            row.ownerName = X11ProcessInfo::commandName(*window->pid);
        }
        row.onScreen = !hidden;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace qb::x11
