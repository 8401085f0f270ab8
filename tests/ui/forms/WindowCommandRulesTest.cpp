// The window keys' rules: which presses are commands (Ctrl alone, or Escape alone, whatever Caps
// Lock says) and which window Ctrl+W and Ctrl+M act on when no window has the keyboard.
#include <gtest/gtest.h>

#include "ui/forms/WindowCommandRules.h"

namespace qb {
namespace {

using WindowCommandRules::Command;
using WindowCommandRules::KeyPress;
using WindowCommandRules::Window;

TEST(WindowCommandRules, CtrlAloneWithWMQOrCommaAndEscapeAloneAreCommandsEverythingElsePasses) {
    struct Case {
        KeyPress press;
        Command want;
    };
    const Case cases[] = {
        {{"w", true}, Command::close},
        {{"m", true}, Command::minimize},
        {{"q", true}, Command::quit},
        {{",", true}, Command::settings},
        // Another modifier with Ctrl: the window's own key.
        {{"w", true, true}, Command::none},
        {{"q", true, false, true}, Command::none},
        {{",", true, false, false, true}, Command::none},
        {{"m", true, false, false, false, true}, Command::none},
        // Without Ctrl, or Ctrl with a key the fields handle.
        {{"w"}, Command::none},
        {{"z", true}, Command::none},
        {{"z", true, true}, Command::none},
        {{"x", true}, Command::none},
        {{"c", true}, Command::none},
        {{"v", true}, Command::none},
        {{"a", true}, Command::none},
        {{"", true}, Command::none},
        {{"ww", true}, Command::none},
        // Escape with no modifier at all; with one it is the window's.
        {{"escape"}, Command::dismiss},
        {{"escape", true}, Command::none},
        {{"escape", false, true}, Command::none},
        {{"escape", false, false, true}, Command::none},
        {{"escape", false, false, false, true}, Command::none},
        {{"escape", false, false, false, false, true}, Command::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.press.key) + (c.press.shift ? " shift" : "") + (c.press.alt ? " alt" : "") +
                     (c.press.super ? " super" : "") + (c.press.keypad ? " keypad" : ""));
        EXPECT_EQ(WindowCommandRules::command(c.press), c.want);
    }
}

TEST(WindowCommandRules, TargetsAreTheKeyWindowThenTheMainOneAndForCloseTheFirstShownOne) {
    const Window plain{false, false, true, false};
    const Window key{true, false, true, false};
    const Window main{false, true, true, false};
    const Window minimized{false, false, true, true};
    const Window hidden{false, false, false, false};
    struct Case {
        const char* what;
        std::vector<Window> windows;
        std::optional<std::size_t> close, minimize;
    };
    const Case cases[] = {
        {"key first", {main, key, plain}, 1, 1},
        {"then main", {plain, main}, 1, 1},
        {"a minimized main still counts", {plain, {false, true, true, true}}, 1, 1},
        {"then the first shown one, for close only", {hidden, minimized, plain, plain}, 2, std::nullopt},
        {"nothing to act on: swallowed", {hidden, minimized}, std::nullopt, std::nullopt},
        {"no windows", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowCommandRules::closeTarget(c.windows), c.close);
        EXPECT_EQ(WindowCommandRules::minimizeTarget(c.windows), c.minimize);
    }
}

}  // namespace
}  // namespace qb
