// Rows are built on every call from the model, so a test that edits the model sees the
// change in the next listing, as with a live window server.
#include "platform/sim/SimWindowServer.h"

namespace qb::sim {

std::optional<std::vector<port::WindowRow>> SimWindowServer::windowList(bool onScreenOnly, bool excludeDesktop) {
    if (!model_.windowListAvailable) return std::nullopt;
    model_.settle(clock_.now());
    std::vector<port::WindowRow> rows;
    for (const auto& item : model_.stacking) {
        port::WindowRow row;
        if (const auto* number = std::get_if<std::int64_t>(&item)) {
            const SimWindow* window = model_.findWindow(*number);
            const SimApp* app = model_.ownerOf(*number);
            if (!window || !app || app->terminated) continue;
            row.layer = 0;
            row.number = *number;
            row.ownerPid = app->pid;
            row.bounds = window->serverBounds ? window->serverBounds : window->frame;
            row.ownerName = app->name;
            row.onScreen = !window->minimized.value_or(false) && !app->hidden;
        } else {
            row = std::get<port::WindowRow>(item);
        }
        if (onScreenOnly && row.onScreen == false) continue;
        if (excludeDesktop && row.layer && *row.layer < 0) continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace qb::sim
