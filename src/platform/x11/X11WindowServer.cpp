// Rows are built from the window cache after one round trip (so every change the server made
// before the call is seen); a window that closes while the list is built is left out rather
// than reported half-read. On screen means shown and on the current
// virtual desktop (or on all of them).
#include "platform/x11/X11WindowServer.h"

#include "platform/x11/X11ProcessInfo.h"
#include "platform/x11/X11Window.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11 {

std::optional<std::vector<port::WindowRow>> X11WindowServer::windowList(bool onScreenOnly, bool excludeDesktop) {
    X11WindowCache& cache = connection_.windows();
    cache.sync();
    auto stacking = cache.stackedFrontToBack();
    if (!stacking) return std::nullopt;
    const X11Atoms& atoms = connection_.atoms();
    const std::optional<std::uint32_t> desktop = cache.currentDesktop();
    std::vector<port::WindowRow> rows;
    for (xcb_window_t id : *stacking) {
        auto window = cache.window(id);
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
