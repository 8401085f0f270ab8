// Panels kept as plain records.
#include "platform/linux/HeadlessPanels.h"

namespace qb::linux_desktop {

// Records each panel's frame and visibility under a handle that counts up from 1. Calls with an
// unknown or closed handle change nothing, and frame() then gives nullopt.
port::PanelHandle HeadlessPanels::create(const port::PanelSpec& spec) {
    const port::PanelHandle handle = next_++;
    panels_[handle] = Panel{{0, 0, spec.contentSize.width, spec.contentSize.height}, false};
    return handle;
}

std::optional<port::Rect> HeadlessPanels::frame(port::PanelHandle panel) {
    const auto found = panels_.find(panel);
    if (found == panels_.end()) return std::nullopt;
    return found->second.frame;
}

void HeadlessPanels::setFrame(port::PanelHandle panel, const port::Rect& frame) {
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.frame = frame;
}

void HeadlessPanels::show(port::PanelHandle panel) {
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.visible = true;
}

void HeadlessPanels::close(port::PanelHandle panel) {
    if (!panels_.contains(panel)) return;
    // Runs before the erase, so the handler can still ask for the panel's frame. Erasing by key
    // afterwards holds even if the handler changed the map.
    if (willClose_) willClose_(panel);
    panels_.erase(panel);
}

}  // namespace qb::linux_desktop
