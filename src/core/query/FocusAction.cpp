// The app-hotkey decision; see FocusAction.h.
#include "core/query/FocusAction.h"

#include <algorithm>

namespace qb {

FocusAction focusAction(bool isRunning, bool isFrontmost, int windowCount, std::optional<int> focusedIndex,
                        bool cycle, bool hideOnRepeat) {
    if (!isRunning) return FocusAction::launch();
    if (!isFrontmost) return FocusAction::focus();
    if (windowCount >= 2 && cycle) {
        const int focused = std::max(focusedIndex.value_or(0), 0);
        // With three windows, a focused index of 2 gives (2 + 1) % 3 = 0, and a stale index of 7
        // is first cut to 2 and wraps the same way. The modulus needs the count check above.
        return FocusAction::cycle((std::min(windowCount - 1, focused) + 1) % windowCount);
    }
    return hideOnRepeat ? FocusAction::hide() : FocusAction::focus();
}

}  // namespace qb
