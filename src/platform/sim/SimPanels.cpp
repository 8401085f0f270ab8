// Recording panel host of the simulated desktop.
#include "platform/sim/SimPanels.h"

#include <charconv>

namespace qb::sim {

namespace {

// Keeps the open panels in a table by handle, next to a log of call lines. Port calls that act on
// a panel log their line before the lookup, so a call on a closed or unknown handle is recorded
// yet changes no frame or visibility. What the user or window manager does (userClose, userMove,
// frameBy) skips the log. Both ways of closing end in finish().
std::string number(double value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // in any locale: 720.0 gives 720 and 0.5 gives 0.5.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

std::string size(port::Size s) { return number(s.width) + "x" + number(s.height); }

std::string rect(const port::Rect& r) {
    return "(" + number(r.x) + ", " + number(r.y) + ", " + number(r.width) + ", " + number(r.height) + ")";
}

std::string id(port::PanelHandle panel) { return std::to_string(panel); }

}  // namespace

port::PanelHandle SimPanels::create(const port::PanelSpec& spec) {
    // Handles count up and are not reused, so an old handle cannot reach a newer panel.
    const port::PanelHandle handle = next_++;
    SimPanel panel;
    panel.spec = spec;
    panel.frame = {0, 0, spec.contentSize.width, spec.contentSize.height};
    panels_[handle] = panel;
    calls_.push_back("create " + id(handle) + " " + spec.windowId + " \"" + spec.title + "\" " + size(spec.contentSize));
    return handle;
}

std::optional<port::Rect> SimPanels::frame(port::PanelHandle panel) {
    const auto found = panels_.find(panel);
    if (found == panels_.end()) return std::nullopt;
    return found->second.frame;
}

void SimPanels::setFrame(port::PanelHandle panel, const port::Rect& frame) {
    calls_.push_back("setFrame " + id(panel) + " " + rect(frame));
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.frame = frame;
}

void SimPanels::setMinimumContentSize(port::PanelHandle panel, port::Size minimum) {
    calls_.push_back("setMinimumContentSize " + id(panel) + " " + size(minimum));
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.minimumContentSize = minimum;
}

void SimPanels::makeKeyAndOrderFront(port::PanelHandle panel) {
    calls_.push_back("makeKeyAndOrderFront " + id(panel));
    // At most one panel is key: the others lose it here. An unknown handle clears them all, and
    // keyPanel() then returns nothing.
    for (auto& [handle, state] : panels_) state.key = handle == panel;
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.visible = true;
}

std::optional<port::PanelHandle> SimPanels::keyPanel() const {
    for (const auto& [handle, state] : panels_) {
        if (state.key) return handle;
    }
    return std::nullopt;
}

void SimPanels::orderFrontRegardless(port::PanelHandle panel) {
    calls_.push_back("orderFrontRegardless " + id(panel));
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.visible = true;
}

void SimPanels::close(port::PanelHandle panel) {
    calls_.push_back("close " + id(panel));
    finish(panel);
}

void SimPanels::closeMenus() {
    calls_.push_back("closeMenus");
    menuOpen = false;
}

void SimPanels::userClose(port::PanelHandle panel) { finish(panel); }

void SimPanels::userMove(port::PanelHandle panel, const port::Rect& frame) {
    if (auto found = panels_.find(panel); found != panels_.end()) found->second.frame = frame;
}

void SimPanels::frameBy(port::PanelHandle panel, port::FrameInsets insets) {
    const auto found = panels_.find(panel);
    if (found == panels_.end()) return;
    found->second.insets = insets;
    // Also the answer for panels not framed yet: after panel 1 is framed, frameInsets(2) gives
    // panel 1's insets until panel 2 has its own.
    lastInsets_ = insets;
    // Told last, so the handler already reads the new insets through frameInsets().
    if (framed_) framed_(panel);
}

port::FrameInsets SimPanels::frameInsets(port::PanelHandle panel) const {
    const auto found = panels_.find(panel);
    if (found == panels_.end()) return {};
    return found->second.insets.value_or(lastInsets_);
}

std::optional<double> SimPanels::naturalHeight(port::PanelHandle panel) const {
    const auto found = panels_.find(panel);
    if (found == panels_.end()) return std::nullopt;
    const auto height = naturalHeights.find(found->second.spec.windowId);
    if (height == naturalHeights.end()) return std::nullopt;
    return height->second;
}

void SimPanels::finish(port::PanelHandle panel) {
    if (!panels_.contains(panel)) return;
    // The panel is still in the table here, so the handler can read its frame. A handle already
    // gone returned above, without a second notice.
    if (willClose_) willClose_(panel);
    panels_.erase(panel);
}

const SimPanel* SimPanels::find(port::PanelHandle panel) const {
    // The pointer holds until this panel is closed; a map leaves its entries in place when others
    // are added or erased.
    const auto found = panels_.find(panel);
    return found == panels_.end() ? nullptr : &found->second;
}

std::optional<port::PanelHandle> SimPanels::handleOf(const std::string& windowId) const {
    // Walks from the lowest handle, so of two panels with the same window id the older one is
    // found.
    for (const auto& [handle, state] : panels_) {
        if (state.spec.windowId == windowId) return handle;
    }
    return std::nullopt;
}

std::vector<std::string> SimPanels::takeCalls() {
    auto calls = std::move(calls_);
    calls_.clear();
    return calls;
}

}  // namespace qb::sim
