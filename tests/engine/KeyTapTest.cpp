// The key tap on the simulated desktop: the leader key on the manual clock, the arrange
// layer's bare keys, what is swallowed and what passes, and the keys it tells the port about.
#include "engine/KeyTap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/SimDesktop.h"
#include "TapActionPrinter.h"

namespace qb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t caps = 57, keyK = 40, keyH = 4, keyA = 0, keyM = 46, keyReturn = 36, keypadEnter = 76;
constexpr std::uint64_t shift = port::tapFlagShift, ctrl = port::tapFlagControl, opt = port::tapFlagOption,
                        cmd = port::tapFlagCommand;

class KeyTapTest : public ::testing::Test {
protected:
    KeyTapTest() {
        desk.keyTap.setEnforceInterest(true);  // a swallow the port was not told about passes
        EXPECT_TRUE(tap.start());
        tap.update(false, caps, {{"com.example.notes", keyK}, {"tile:fill", keyM}});
    }

    // Actions delivered so far; they arrive only on the main loop.
    std::vector<TapAction> delivered() {
        desk.runUntilIdle();
        return fired;
    }

    sim::SimDesktop desk;
    std::vector<TapAction> fired;
    KeyTap tap{desk.ports(), [this](const TapAction& action) { fired.push_back(action); }};
};

TEST_F(KeyTapTest, LeaderChordWithinTheWindowIsSwallowedAndFiresOnce) {
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
    desk.advance(0.8);  // "at most" the deadline still counts
    EXPECT_TRUE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_THAT(fired, IsEmpty());  // never inside the callback
    EXPECT_FALSE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_THAT(delivered(), ElementsAre(TapAction::token("com.example.notes")));
}

TEST_F(KeyTapTest, LeaderChordTileTokenFiresATileAction) {
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
    EXPECT_TRUE(desk.keyTap.keyDown(keyM, shift, "M"));  // shift is allowed
    EXPECT_THAT(delivered(), ElementsAre(TapAction::tile(TileAction::fill())));
}

TEST_F(KeyTapTest, LeaderExpiresOnTheMonotonicClock) {
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
    desk.advance(0.81);
    EXPECT_FALSE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_THAT(delivered(), IsEmpty());
}

// Where the port tells when each key went down, the window runs between the presses, however
// long the main loop took to get to them: a chord key pressed 0.2 s after the leader fires though
// a busy moment came between handling the two (the clock moves, no task runs), one pressed 0.9 s
// after it passes though it was handled at once, and the leader's release arms it again.
TEST_F(KeyTapTest, WithEventTimesTheWindowRunsBetweenThePresses) {
    struct Case {
        const char* name;
        std::optional<double> releasedAt;  // the leader's release, when it is a flags change
        double keyAt;                      // the chord key's time; the leader went down at 50.0
        double handledAfter;               // seconds on the clock between handling the two
        bool fires;
    };
    const std::vector<Case> cases = {{"handled late, pressed in time", std::nullopt, 50.2, 1.5, true},
                                     {"handled at once, pressed too late", std::nullopt, 50.9, 0.1, false},
                                     {"in time after the release", 50.5, 51.2, 0.1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        EXPECT_TRUE(desk.keyTap.flagsChanged(caps, 0, 50.0));
        if (c.releasedAt) {
            EXPECT_TRUE(desk.keyTap.flagsChanged(caps, 0, *c.releasedAt));
        }
        desk.clock.advance(c.handledAfter);
        EXPECT_EQ(desk.keyTap.keyDown(keyK, 0, "k", c.keyAt), c.fires);
        EXPECT_EQ(delivered().size(), c.fires ? 1u : 0u);
        desk.advance(1.0);  // the leader's window is over by every measure
    }
}

TEST_F(KeyTapTest, SecondLeaderPressRestartsTheWindow) {
    EXPECT_TRUE(desk.keyTap.flagsChanged(caps, 0));
    desk.advance(0.5);
    EXPECT_TRUE(desk.keyTap.flagsChanged(caps, 0));
    desk.advance(0.7);
    EXPECT_TRUE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_THAT(delivered(), ElementsAre(TapAction::token("com.example.notes")));
}

TEST_F(KeyTapTest, ArmedLeaderIsSpentByAnyKeyDown) {
    struct Case {
        const char* name;
        std::uint32_t keyCode;
        std::uint64_t flags;
    };
    for (const Case& c : {Case{"not a leader chord", keyA, 0}, Case{"cmd with a chord key", keyM, cmd},
                          Case{"ctrl with a chord key", keyM, ctrl}, Case{"opt with a chord key", keyM, opt}}) {
        SCOPED_TRACE(c.name);
        tap.update(true, caps, {{"com.example.notes", keyM}});  // bare keys live too
        EXPECT_TRUE(desk.keyTap.keyDown(caps));
        EXPECT_FALSE(desk.keyTap.keyDown(c.keyCode, c.flags, ""));
        EXPECT_FALSE(desk.keyTap.keyDown(keyM, 0, "m"));  // disarmed
    }
    // After the leader, even a bound bare key is not read as one.
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
    EXPECT_FALSE(desk.keyTap.keyDown(keyH, 0, "h"));
    EXPECT_THAT(delivered(), IsEmpty());
}

TEST_F(KeyTapTest, WithoutALeaderKeyTheLeaderKeyPassesAndStaysDisarmed) {
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
    tap.update(false, std::nullopt, {{"com.example.notes", keyK}});  // disarms
    EXPECT_FALSE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_FALSE(desk.keyTap.keyDown(caps));
    EXPECT_FALSE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_THAT(delivered(), IsEmpty());
}

TEST_F(KeyTapTest, BareKeysOfTheArrangeLayer) {
    struct Case {
        std::uint32_t keyCode;
        std::uint64_t flags;
        const char* characters;
        std::optional<TileAction> action;  // swallowed when set
    };
    const std::vector<Case> cases = {
        {keyH, 0, "h", TileAction::focus(Direction::left)},
        {keyH, shift, "H", TileAction::move(Direction::left)},
        {123, 0, "", TileAction::focus(Direction::left)},
        {keyReturn, 0, "\r", TileAction::exit()},
        {18, 0, "1", TileAction::layout(1)},
        {keyH, ctrl, "h", std::nullopt},
        {keyH, opt, "h", std::nullopt},
        {keyH, cmd, "h", std::nullopt},
        {keyA, 0, "a", std::nullopt},
        {keyA, shift, "A", std::nullopt},
    };
    tap.update(true, caps, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("key ") + std::to_string(c.keyCode) + " flags " + std::to_string(c.flags));
        fired.clear();
        EXPECT_EQ(desk.keyTap.keyDown(c.keyCode, c.flags, c.characters), c.action.has_value());
        if (c.action) {
            EXPECT_THAT(delivered(), ElementsAre(TapAction::tile(*c.action)));
        } else {
            EXPECT_THAT(delivered(), IsEmpty());
        }
    }
    tap.update(false, caps, {});
    EXPECT_FALSE(desk.keyTap.keyDown(keyH, 0, "h"));
    EXPECT_THAT(delivered(), IsEmpty());
}

TEST_F(KeyTapTest, InterestFollowsLeaderAndLayer) {
    auto interest = [&] { return desk.keyTap.interest().value(); };
    EXPECT_EQ(interest(), (port::TapInterest{caps, false, {keyK, keyM}, {}}));
    EXPECT_EQ(tap.interest(), interest());

    desk.keyTap.keyDown(caps);
    EXPECT_TRUE(interest().leaderArmed);
    desk.advance(0.8);
    EXPECT_TRUE(interest().leaderArmed);  // not narrowed before the deadline
    desk.advance(0.05);
    EXPECT_FALSE(interest().leaderArmed);

    desk.keyTap.keyDown(caps);
    desk.keyTap.keyDown(keyK, 0, "k");
    desk.runUntilIdle();
    EXPECT_FALSE(interest().leaderArmed);  // spent by the chord

    tap.update(true, std::nullopt, {});
    const auto layer = interest();
    EXPECT_EQ(layer.leaderKeyCode, std::nullopt);
    EXPECT_THAT(layer.leaderChordKeyCodes, IsEmpty());
    for (std::uint32_t code : {keyH, keyK, keyReturn, keypadEnter, 53u, 123u, 18u, 3u}) {
        EXPECT_NE(std::find(layer.bareKeyCodes.begin(), layer.bareKeyCodes.end(), code), layer.bareKeyCodes.end())
            << code;
    }
    EXPECT_EQ(std::find(layer.bareKeyCodes.begin(), layer.bareKeyCodes.end(), keyA), layer.bareKeyCodes.end());
}

// A key the port could not swallow has already reached the focused program: acting on it as
// well would both type and tile.
TEST_F(KeyTapTest, KeysThePortOnlyObservedFireNothing) {
    tap.update(true, caps, {{"com.example.notes", keyK}});
    // The keypad's Enter is one of the layer's keys, so the port grabs it.
    EXPECT_TRUE(desk.keyTap.keyDown(keypadEnter, 0, "\r"));
    EXPECT_THAT(delivered(), ElementsAre(TapAction::tile(TileAction::exit())));
    fired.clear();
    // A key outside the interest that types a layer key's character passes and does nothing.
    EXPECT_FALSE(desk.keyTap.keyDown(200, 0, "f"));
    EXPECT_THAT(delivered(), IsEmpty());
    // It still spends an armed leader.
    tap.update(false, caps, {{"com.example.notes", keyK}});
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
    EXPECT_FALSE(desk.keyTap.keyDown(200, 0, "k"));
    EXPECT_FALSE(desk.keyTap.keyDown(keyK, 0, "k"));
    EXPECT_THAT(delivered(), IsEmpty());
}

TEST_F(KeyTapTest, DisabledTapIsReEnabledAndLogged) {
    desk.keyTap.disable(port::TapEventType::disabledByTimeout);
    desk.keyTap.disable(port::TapEventType::disabledByUserInput);
    EXPECT_TRUE(desk.keyTap.enabled());
    EXPECT_THAT(desk.log.lines("Hotkey"), ElementsAre("event tap disabled type=4294967294; re-enabling",
                                                      "event tap disabled type=4294967295; re-enabling"));
    EXPECT_TRUE(desk.keyTap.keyDown(caps));
}

TEST_F(KeyTapTest, NoTapWithoutInputMonitoringUntilGranted) {
    sim::SimDesktop other;
    other.model.inputMonitoring = false;
    KeyTap denied{other.ports(), [](const TapAction&) {}};
    EXPECT_FALSE(denied.start());
    EXPECT_FALSE(denied.running());
    EXPECT_EQ(other.keyTap.tapsCreated(), 0u);

    other.model.inputMonitoring = true;
    EXPECT_TRUE(denied.start());
    EXPECT_TRUE(denied.start());
    EXPECT_EQ(other.keyTap.tapsCreated(), 1u);
    EXPECT_TRUE(other.keyTap.enabled());
}

TEST_F(KeyTapTest, NeverLogsKeys) {
    tap.update(true, caps, {{"com.example.notes", keyK}});
    desk.keyTap.keyDown(caps);
    desk.keyTap.keyDown(keyK, 0, "k");
    desk.keyTap.keyDown(keyH, 0, "h");
    desk.keyTap.keyDown(keyA, 0, "a");
    desk.runUntilIdle();
    EXPECT_THAT(desk.log.all(), IsEmpty());
}

}  // namespace
}  // namespace qb
