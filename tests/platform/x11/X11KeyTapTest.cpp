// The key tap against a real terminal: keys of the tap's interest can be swallowed or passed
// on, every other key reaches the focused xterm untouched, the callback hears them all, and the
// grabs follow a change of the keyboard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <xcb/xtest.h>

#include "KeyRepeat.h"
#include "ModifierMapGuard.h"
#include "X11Fixture.h"
#include "platform/x11/X11Keyboard.h"

namespace qb::x11test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t keyH = 0x04, keyI = 0x22, keyJ = 0x26, keyReturn = 0x24, keyShift = 0x38, keyNumLock = 0x47;

struct Heard {
    port::TapEventType type;
    port::TapEvent event;
    friend bool operator==(const Heard&, const Heard&) = default;
};

class X11KeyTapTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        typist_ = std::make_unique<x11::X11Connection>(server().display().c_str(), log_);
        keyboard_ = std::make_unique<x11::X11Keyboard>(*typist_);
        output_ = fs::temp_directory_path() / ("qb-x11-tap-" + std::to_string(::getpid()) + ".txt");
        fs::remove(output_);
        // tee writes each line the terminal hands it: what reached xterm, after Return.
        Client& xterm = openProgram({"xterm", "-e", "tee", output_.string()});
        desktop().accessibility().performAction(xterm.element(), port::ax::raiseAction);
        ASSERT_TRUE(waitUntil([&] { return isActive(xterm); }));
    }
    void TearDown() override {
        tap_.reset();
        keyboard_.reset();
        typist_.reset();
        X11Fixture::TearDown();
        std::error_code ignored;
        fs::remove(output_, ignored);
    }
    void key(std::uint32_t code, bool press) {
        auto keycode = keyboard_->keycode(code);
        ASSERT_TRUE(keycode.has_value()) << code;
        xcb_test_fake_input(typist_->xcb(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        typist_->flush();
    }
    void type(const std::vector<std::uint32_t>& codes) {
        for (std::uint32_t code : codes) {
            key(code, true);
            key(code, false);
        }
    }
    std::string typed() {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Waits for `lines` complete lines in the terminal's output.
    std::string waitForLines(std::size_t lines) {
        waitUntil([&] {
            std::string text = typed();
            return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
        });
        return typed();
    }
    void startTap(std::vector<std::uint32_t> swallowed, port::TapInterest interest) {
        ASSERT_TRUE(desktop().keyTap().canListen());
        tap_ = desktop().keyTap().createTap([this, swallowed](port::TapEventType type, const port::TapEvent& event) {
            // The times apart: the other fields are compared whole.
            times_.push_back(event.time);
            port::TapEvent heard = event;
            heard.time.reset();
            heard_.push_back({type, heard});
            return type == port::TapEventType::keyDown &&
                   std::find(swallowed.begin(), swallowed.end(), event.keyCode) != swallowed.end();
        });
        ASSERT_TRUE(tap_);
        tap_->setInterest(interest);
        tap_->enable(true);
    }
    std::vector<Heard> keyDowns() const {
        std::vector<Heard> out;
        for (const Heard& h : heard_) {
            if (h.type == port::TapEventType::keyDown) out.push_back(h);
        }
        return out;
    }
    // The key-downs heard, once there are as many as `want` holds (or the wait gave up): a key
    // only observed comes on a connection of its own, and may come after the terminal's line.
    std::vector<Heard> keyDownsLike(const std::vector<Heard>& want) {
        waitUntil([&] { return keyDowns().size() >= want.size(); });
        return keyDowns();
    }

    std::unique_ptr<x11::X11Connection> typist_;
    std::unique_ptr<x11::X11Keyboard> keyboard_;
    std::unique_ptr<port::EventTap> tap_;
    std::vector<Heard> heard_;
    std::vector<std::optional<double>> times_;  // of the events heard, in turn
    fs::path output_;
};

// A key-down that came through a grab, and one only observed on its way to the focused
// client (the callback's answer cannot hold it back).
Heard down(std::uint32_t code, std::string text, std::uint64_t flags = 0) {
    return {port::TapEventType::keyDown, {code, flags, std::move(text), false, std::nullopt}};
}
Heard seen(std::uint32_t code, std::string text, std::uint64_t flags = 0) {
    return {port::TapEventType::keyDown, {code, flags, std::move(text), true, std::nullopt}};
}

TEST_F(X11KeyTapTest, SwallowsOnlyInterestKeysTheCallbackTakes) {
    port::TapInterest interest;
    interest.bareKeyCodes = {keyH, keyJ};
    startTap({keyH}, interest);

    // h is swallowed even while i is typed during it; j is grabbed but passed back; i and
    // Return are never grabbed.
    key(keyH, true);
    key(keyI, true);
    key(keyI, false);
    key(keyH, false);
    type({keyJ, keyH, keyReturn});
    EXPECT_EQ(waitForLines(1), "ij\n");
    const std::vector<Heard> want{down(keyH, "h"), seen(keyI, "i"), down(keyJ, "j"), down(keyH, "h"),
                                              seen(keyReturn, "\r")};
    EXPECT_EQ(keyDownsLike(want), want);
    // Every event tells when it happened, on the server's clock, in the order typed.
    ASSERT_FALSE(times_.empty());
    EXPECT_TRUE(std::all_of(times_.begin(), times_.end(), [](const auto& time) { return time.has_value(); }));
    EXPECT_TRUE(std::is_sorted(times_.begin(), times_.end()));
}

TEST_F(X11KeyTapTest, ShiftedInterestKeyIsSwallowedWithItsFlagsAndText) {
    port::TapInterest interest;
    interest.bareKeyCodes = {keyH};
    startTap({keyH}, interest);
    key(keyShift, true);
    type({keyH, keyI});
    key(keyShift, false);
    type({keyReturn});
    EXPECT_EQ(waitForLines(1), "I\n");
    const std::vector<Heard> want{down(keyH, "H", port::tapFlagShift), seen(keyI, "I", port::tapFlagShift),
                                              seen(keyReturn, "\r")};
    EXPECT_EQ(keyDownsLike(want), want);
    ASSERT_FALSE(heard_.empty());
    EXPECT_EQ(heard_.front(),
              (Heard{port::TapEventType::flagsChanged, {keyShift, port::tapFlagShift, "", true, std::nullopt}}));
}

// A held key is decided once, on its press, however long the server repeats it: the repeats
// of a swallowed key are swallowed with it, those of a key passed on reach the terminal, and the
// callback hears neither.
TEST_F(X11KeyTapTest, HeldKeyIsDecidedOnceWhileTheServerRepeatsIt) {
    port::TapInterest interest;
    interest.bareKeyCodes = {keyH, keyJ};
    startTap({keyH}, interest);
    ASSERT_TRUE(setKeyRepeat(server().display(), 250, 40));
    KeyRepeatWatch watch(server().display());
    for (std::uint32_t code : {keyH, keyJ}) {
        key(code, true);
        ASSERT_TRUE(waitUntil([&] { return watch.presses(*keyboard_->keycode(code)) >= 6; }));
        key(code, false);
    }
    type({keyReturn});
    const std::string line = waitForLines(1);
    EXPECT_EQ(line.find_first_not_of('j'), line.size() - 1) << line;
    EXPECT_GE(line.size(), 7u) << line;
    const std::vector<Heard> want{down(keyH, "h"), down(keyJ, "j"), seen(keyReturn, "\r")};
    EXPECT_EQ(keyDownsLike(want), want);
}

TEST_F(X11KeyTapTest, LeaderChordsAreGrabbedOnlyWhileArmedAndADisabledTapTakesNothing) {
    port::TapInterest idle;
    idle.leaderKeyCode = keyJ;
    idle.leaderChordKeyCodes = {keyH};
    startTap({keyJ, keyH}, idle);
    // Not armed: h is only observed and reaches the terminal.
    type({keyJ, keyH, keyReturn});
    EXPECT_EQ(waitForLines(1), "h\n");

    port::TapInterest armed = idle;
    armed.leaderArmed = true;
    tap_->setInterest(armed);
    type({keyJ, keyH, keyI, keyReturn});
    EXPECT_EQ(waitForLines(2), "h\ni\n");

    tap_->enable(false);
    EXPECT_FALSE(tap_->isEnabled());
    const std::size_t before = heard_.size();
    type({keyJ, keyH, keyReturn});
    EXPECT_EQ(waitForLines(3), "h\ni\njh\n");
    EXPECT_EQ(heard_.size(), before);
}

// A key pressed while it was grabbed, not yet handled when the interest lets go of it (the main
// loop busy meanwhile): it is decided as the grabbed key it was, and swallowed.
TEST_F(X11KeyTapTest, AKeyOnItsWayWhenTheInterestNarrowsIsStillDecided) {
    port::TapInterest interest;
    interest.bareKeyCodes = {keyH};
    startTap({keyH}, interest);
    type({keyH});
    // The server has sent the key once the typist's round trip is back; nothing handled it.
    std::free(xcb_get_input_focus_reply(typist_->xcb(), xcb_get_input_focus(typist_->xcb()), nullptr));
    tap_->setInterest({});
    type({keyI, keyReturn});
    EXPECT_EQ(waitForLines(1), "i\n");
    const std::vector<Heard> want{down(keyH, "h"), seen(keyI, "i"), seen(keyReturn, "\r")};
    EXPECT_EQ(keyDownsLike(want), want);
}

// NumLock moved from Mod2 to Mod3, as xmodmap moves it: the grabs are made again for the lock's
// new bit, so a key of the interest is still taken while NumLock is lit.
TEST_F(X11KeyTapTest, AKeyboardChangeMovesTheGrabsWithIt) {
    port::TapInterest interest;
    interest.bareKeyCodes = {keyH};
    startTap({keyH}, interest);
    {
        ModifierMapGuard modifiers(typist_->xcb());
        ASSERT_TRUE(modifiers.read());
        ASSERT_TRUE(modifiers.set(modifiers.moved(4, 5)));
        ASSERT_TRUE(waitUntil([&] { return log_.contains("keyboard changed: keymap read again for the key tap"); }));
        type({keyNumLock, keyH, keyI, keyNumLock, keyReturn});
        EXPECT_EQ(waitForLines(1), "i\n");
    }
}

}  // namespace
}  // namespace qb::x11test
