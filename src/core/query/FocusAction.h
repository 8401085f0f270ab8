// What pressing an app hotkey does to its app: launch it, bring it forward, cycle its windows
// or hide it. The tiling engine's app focus action carries the decision out.
#pragma once

#include <optional>

namespace qb {

struct FocusAction {
    enum class Kind { cycle, launch, focus, hide };

    Kind kind = Kind::focus;
    int index = 0;  // the window to raise; meaningful for `cycle` only

    static FocusAction cycle(int index) { return {Kind::cycle, index}; }
    static FocusAction launch() { return {Kind::launch, 0}; }
    static FocusAction focus() { return {Kind::focus, 0}; }
    static FocusAction hide() { return {Kind::hide, 0}; }

    friend bool operator==(const FocusAction&, const FocusAction&) = default;
};

// First rule that applies: not running → launch; not frontmost → focus; frontmost with two or
// more windows and `cycle` on → cycle to the window after the focused one, wrapping (a missing,
// zero or negative focused index counts as 0, one past the end as the last); otherwise hide
// when `hideOnRepeat`, else focus.
FocusAction focusAction(bool isRunning, bool isFrontmost, int windowCount, std::optional<int> focusedIndex,
                        bool cycle, bool hideOnRepeat);

}  // namespace qb
