// Window command rules; see WindowCommandRules.h.
#include "ui/forms/WindowCommandRules.h"

namespace qb::WindowCommandRules {

// Turns a key press into a command, and a list of windows into the index of the one that command
// acts on. Both halves are plain functions over their arguments with no stored state, and
// closeTarget builds on minimizeTarget so the two prefer the same window.
Command command(const KeyPress& press) {
    if (press.key == "escape") {
        const bool bare = !press.ctrl && !press.shift && !press.alt && !press.super && !press.keypad;
        return bare ? Command::dismiss : Command::none;
    }
    if (!press.ctrl || press.shift || press.alt || press.super || press.keypad) return Command::none;
    if (press.key == "w") return Command::close;
    if (press.key == "m") return Command::minimize;
    if (press.key == "q") return Command::quit;
    if (press.key == ",") return Command::settings;
    return Command::none;
}

namespace {

// Returns a position in the caller's list, or nullopt when nothing fits or the list is empty; on
// several matches the earliest wins.
std::optional<std::size_t> first(const std::vector<Window>& windows, bool (*fits)(const Window&)) {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (fits(windows[i])) return i;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> minimizeTarget(const std::vector<Window>& windows) {
    if (auto key = first(windows, [](const Window& w) { return w.key; })) return key;
    return first(windows, [](const Window& w) { return w.main; });
}

std::optional<std::size_t> closeTarget(const std::vector<Window>& windows) {
    // A key or main window is taken even when hidden or minimized; just the fallback below checks
    // visibility. With a minimized main window at 0 and a visible one at 1, the result is 0.
    if (auto target = minimizeTarget(windows)) return target;
    return first(windows, [](const Window& w) { return w.visible && !w.minimized; });
}

}  // namespace qb::WindowCommandRules
