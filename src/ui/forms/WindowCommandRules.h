// The keys the app's own windows answer, as a desktop app does, without the widgets: which
// command a key press is, and which window it acts on. Ctrl alone must be held: with Shift,
// Alt, Super or a keypad key too the press is left to the window (Ctrl+Shift+Z is the fields'
// redo). Escape counts with no modifier at all. Caps Lock and Num Lock are not modifiers here,
// so a press with Caps Lock on matches.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace qb::WindowCommandRules {

enum class Command { none, close, dismiss, minimize, quit, settings };

struct KeyPress {
    // The key's character without modifiers, lower case ("w", ","); "escape" for Escape; empty
    // for other keys without one.
    std::string_view key;
    bool ctrl = false, shift = false, alt = false, super = false, keypad = false;
};

// Ctrl+W close, Ctrl+M minimize, Ctrl+Q quit, Ctrl+, Settings, Escape dismiss (closes the app's
// window that has the keyboard, and nothing else: a menu or dialog in front takes its own
// Escape); everything else (the fields' Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A included) goes on
// to the window.
Command command(const KeyPress& press);

// One of the app's windows, in the order the app made them.
struct Window {
    bool key = false;   // has the keyboard
    bool main = false;  // the panel the user worked in last
    bool visible = false;
    bool minimized = false;
};

// Close: the key window, else the main one, else the first visible one that is not minimized.
std::optional<std::size_t> closeTarget(const std::vector<Window>& windows);
// Minimize: the key window, else the main one.
std::optional<std::size_t> minimizeTarget(const std::vector<Window>& windows);

}  // namespace qb::WindowCommandRules
