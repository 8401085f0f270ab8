/*
 * Checks the choice between launching, focusing, cycling and hiding an app when its hotkey is
 * pressed. The rules are tried in a fixed order: not running, not frontmost, more than one window
 * with cycling on, hide on repeat, and focus as the last resort.
 */
#include "core/query/FocusAction.h"

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

namespace qb {
namespace {

TEST(FocusAction, FirstRuleThatAppliesDecides) {
    // running, frontmost, windows, focused, cycle, hideOnRepeat -> action
    using Case = std::tuple<bool, bool, int, std::optional<int>, bool, bool, FocusAction>;
    // The next window is focused + 1, wrapping at the count: 2 of 3 gives 0. An absent or negative
    // index counts as window 0 and gives 1, while 5 of 3 gives 0. With fewer than two windows
    // cycling is passed over, so hide on repeat decides.
    const std::vector<Case> cases = {
        {false, true, 3, 0, true, true, FocusAction::launch()},
        {true, false, 3, 0, true, true, FocusAction::focus()},
        {true, false, 0, std::nullopt, false, false, FocusAction::focus()},
        {true, true, 3, 0, true, false, FocusAction::cycle(1)},
        {true, true, 3, 2, true, false, FocusAction::cycle(0)},
        {true, true, 3, std::nullopt, true, false, FocusAction::cycle(1)},
        {true, true, 3, 5, true, false, FocusAction::cycle(0)},
        {true, true, 3, -1, true, false, FocusAction::cycle(1)},
        {true, true, 2, 1, true, true, FocusAction::cycle(0)},
        {true, true, 1, 0, true, true, FocusAction::hide()},
        {true, true, 1, 0, true, false, FocusAction::focus()},
        {true, true, 3, 0, false, true, FocusAction::hide()},
        {true, true, 3, 0, false, false, FocusAction::focus()},
        {true, true, 0, std::nullopt, true, true, FocusAction::hide()},
    };
    for (const auto& [running, front, count, focused, cycle, hide, expected] : cases) {
        const FocusAction action = focusAction(running, front, count, focused, cycle, hide);
        // The -99 only marks an absent index in the failure output; it is not passed to
        // focusAction.
        EXPECT_EQ(action, expected) << running << front << count << focused.value_or(-99) << cycle << hide;
    }
}

}  // namespace
}  // namespace qb
