// Keys typed with XTEST through the real server: global chords fire on release in every lock
// state, the arrange layer swallows only its own keys, the leader key arms its chords, and a
// key held while the server repeats it acts once.
// A key-recording client shows which keys still reached the focused window.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "KeyRepeat.h"
#include "core/hotkey/HotkeyParser.h"
#include "core/hotkey/MacKeyCodes.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileSlot.h"
#include "platform/linux/HeadlessOverlays.h"

namespace qb::x11it {
namespace {

struct LockCase {
    const char* name;
    std::uint16_t locks;
};
const std::vector<LockCase> lockCases = {{"no locks", 0},
                                         {"CapsLock", XCB_MOD_MASK_LOCK},
                                         {"NumLock", XCB_MOD_MASK_2},
                                         {"CapsLock and NumLock", XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2}};

class KeyboardTest : public EngineFixture {
protected:
    // The engine's key code of a bare key name ("f", "z", "escape", "f12").
    static std::uint32_t code(std::string_view name) { return *MacKeyCodes::code(*HotkeyParser::parseLeader(name)); }

    // Taps "z" as a marker and returns the keycodes the recorder received before it; nullopt
    // when the marker never arrived.
    std::optional<std::vector<unsigned>> keysBeforeMarker(RigClient& recorder) {
        const unsigned marker = rig->keycode(code("z"));
        rig->tap(code("z"));
        std::vector<unsigned> keys;
        while (auto line = rig->nextKeyLine(recorder)) {
            const unsigned keycode = static_cast<unsigned>(std::stoul(line->substr(line->find(' ') + 1)));
            if (keycode == marker) return keys;
            keys.push_back(keycode);
        }
        ADD_FAILURE() << "the marker key never arrived; received " << text(keys) << "; focus " << rig->inputFocus()
                      << ", recorder " << recorder.window << ", grab status " << rig->keyboardGrabStatus()
                      << "; tap decisions " << joined(rig->keyTap().decisions);
        return std::nullopt;
    }
    // Texts for failure messages.
    static std::string joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const auto& line : lines) out += (out.empty() ? "" : ", ") + line;
        return "[" + out + "]";
    }
    static std::string text(const std::vector<unsigned>& keys) {
        std::string out;
        for (unsigned key : keys) out += (out.empty() ? "" : " ") + std::to_string(key);
        return "[" + out + "]";
    }
    bool received(const std::vector<unsigned>& keys, std::string_view name) {
        return std::find(keys.begin(), keys.end(), rig->keycode(code(name))) != keys.end();
    }
    bool panelVisible() {
        const auto live = rig->desktop().overlays().live();
        return std::any_of(live.begin(), live.end(), [](const linux_desktop::HeadlessSurfaceState& s) {
            return s.kind == port::SurfaceKind::panel && s.visible;
        });
    }
    // The key recorder in front, and the controller started with `leader` as the leader key and
    // fill on leader+f; nullptr when the recorder did not come up or take the focus.
    RigClient* startWithLeader(const std::string& leader) {
        RigClient* recorder = rig->openRecorder();
        if (!recorder) return nullptr;
        config.general.leaderKey = leader;
        config.general.tileHotkeys["fill"] = "leader+f";
        rig->start(config);
        return rig->activate(*recorder) ? recorder : nullptr;
    }
    // How many of the tap's decisions so far begin with `prefix` ("flags 57 ", "down 3 ").
    std::size_t decisionsStartingWith(const std::string& prefix) {
        const auto& decisions = rig->keyTap().decisions;
        return static_cast<std::size_t>(std::count_if(decisions.begin(), decisions.end(),
                                                      [&](const std::string& d) { return d.rfind(prefix, 0) == 0; }));
    }
    bool at(const RigClient& client, const Frame& frame) {
        return rig->waitUntil([&] { return near(rig->frameOf(client).value_or(Frame{}), frame); });
    }
};

TEST_F(KeyboardTest, ChordFiresOnReleaseInEveryLockState) {
    RigClient* plain = rig->openClient({"--title", "Plain", "--geometry", "400x300+100+100"});
    ASSERT_TRUE(plain);
    rig->start(config);
    ASSERT_TRUE(rig->activate(*plain));
    const Frame small = *rig->frameOf(*plain);
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(1), 0);

    for (const LockCase& c : lockCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig->placeAt(*plain, small));
        ASSERT_TRUE(rig->setLocks(c.locks));
        rig->hotKeys().events.clear();

        rig->pressChord("ctrl+opt+cmd+f");
        ASSERT_TRUE(rig->waitUntil([&] { return !rig->hotKeys().events.empty(); })) << "the press never arrived";
        rig->settle();
        EXPECT_EQ(rig->frameOf(*plain), small) << "moved on the press";

        rig->releaseChord("ctrl+opt+cmd+f");
        EXPECT_TRUE(at(*plain, fill)) << describe(rig->frameOf(*plain).value_or(Frame{}));
        ASSERT_EQ(rig->hotKeys().events.size(), 2u);
        EXPECT_FALSE(rig->hotKeys().events[0].released);
        EXPECT_TRUE(rig->hotKeys().events[1].released);
        EXPECT_EQ(rig->hotKeys().events[0].id, rig->hotKeys().events[1].id);
    }
}

TEST_F(KeyboardTest, ArrangeLayerSwallowsOnlyItsOwnKeys) {
    RigClient* recorder = rig->openRecorder();
    ASSERT_TRUE(recorder);
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*recorder));
    const Frame small = *rig->frameOf(*recorder);
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(1), 0);

    for (const LockCase& c : {lockCases[0], lockCases[3]}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig->placeAt(*recorder, small));
        ASSERT_TRUE(rig->setLocks(c.locks));
        ASSERT_TRUE(keysBeforeMarker(*recorder));  // drops whatever came before

        rig->chord("ctrl+opt+cmd+space");
        ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer(); }));
        EXPECT_TRUE(panelVisible());
        rig->tap(code("f"));
        EXPECT_TRUE(at(*recorder, fill)) << describe(rig->frameOf(*recorder).value_or(Frame{}));
        // "z" is no layer key: it reaches the window; "f" and the chord's space did not.
        auto keys = keysBeforeMarker(*recorder);
        ASSERT_TRUE(keys) << "a key outside the layer was swallowed";
        EXPECT_FALSE(received(*keys, "f"));
        EXPECT_FALSE(received(*keys, "space"));

        rig->tap(code("escape"));
        ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer(); }));
        EXPECT_FALSE(panelVisible());
        rig->tap(code("f"));
        keys = keysBeforeMarker(*recorder);
        ASSERT_TRUE(keys);
        EXPECT_TRUE(received(*keys, "f")) << "the layer kept its keys after closing; received " << text(*keys)
                                          << "; tap decisions " << joined(rig->keyTap().decisions);
        EXPECT_FALSE(received(*keys, "escape"));
    }
}

TEST_F(KeyboardTest, LeaderKeyArmsItsChordsAndSwallowsThem) {
    RigClient* recorder = startWithLeader("f12");
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(keysBeforeMarker(*recorder));
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(1), 0);

    rig->tap(code("f12"));
    rig->tap(code("f"));
    EXPECT_TRUE(at(*recorder, fill)) << describe(rig->frameOf(*recorder).value_or(Frame{}));
    auto keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_FALSE(received(*keys, "f12"));
    EXPECT_FALSE(received(*keys, "f"));

    // Without the leader, "f" is an ordinary key.
    rig->tap(code("f"));
    keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_TRUE(received(*keys, "f"));
}

// Caps Lock as the leader: its taps are the leader's, so the lock stays as it was. Its release
// arms the leader again, as a modifier's does.
TEST_F(KeyboardTest, CapsLockAsLeaderLeavesTheLockAsItWas) {
    RigClient* recorder = startWithLeader("caps");
    ASSERT_TRUE(recorder);
    const Frame small = *rig->frameOf(*recorder);
    const Frame fill = frameForTile(TileSlot::fill, rig->usableArea(1), 0);
    const std::string capsFlags = "flags " + std::to_string(keyCapsLock) + " ";

    for (const LockCase& c : {lockCases[0], lockCases[1]}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig->placeAt(*recorder, small));
        ASSERT_TRUE(rig->setLocks(c.locks));
        ASSERT_TRUE(keysBeforeMarker(*recorder));
        rig->keyTap().decisions.clear();

        rig->tap(keyCapsLock);
        rig->tap(code("f"));
        EXPECT_TRUE(at(*recorder, fill)) << describe(rig->frameOf(*recorder).value_or(Frame{}));
        auto keys = keysBeforeMarker(*recorder);
        ASSERT_TRUE(keys);
        EXPECT_FALSE(received(*keys, "caps"));
        EXPECT_FALSE(received(*keys, "f"));
        EXPECT_TRUE(rig->waitUntil([&] { return rig->lockState() == c.locks; }))
            << "locks " << rig->lockState() << " want " << c.locks;
        // Press and release, each a flags change that arms the leader.
        EXPECT_EQ(decisionsStartingWith(capsFlags), 2u) << joined(rig->keyTap().decisions);
    }
}

// The main loop busy for a moment between handling the leader and the key typed right after it,
// as start-up work keeps it: the key was typed within the leader's window and still acts.
TEST_F(KeyboardTest, TheLeaderCountsItsKeyByWhenItWasTyped) {
    RigClient* recorder = startWithLeader("caps");
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(keysBeforeMarker(*recorder));
    rig->keyTap().decisions.clear();

    rig->tap(keyCapsLock);
    const std::string capsFlags = "flags " + std::to_string(keyCapsLock) + " ";
    ASSERT_TRUE(rig->waitUntil([&] { return decisionsStartingWith(capsFlags) == 2; })) << joined(rig->keyTap().decisions);
    rig->tap(code("f"));
    // The loop held past the leader's window (the stall is what is tested, not a wait for
    // anything): the key and the leader's narrowing are both due when it runs again.
    std::this_thread::sleep_for(std::chrono::duration<double>(KeyTap::leaderWindow + 0.4));
    EXPECT_TRUE(at(*recorder, frameForTile(TileSlot::fill, rig->usableArea(1), 0)))
        << describe(rig->frameOf(*recorder).value_or(Frame{})) << "; tap decisions " << joined(rig->keyTap().decisions);
    auto keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_FALSE(received(*keys, "f"));
}

// Keys of the layer that no plain grab covers: the keypad's Enter is grabbed and swallowed;
// a key held with AltGr is another program's chord and passes whole, acting on nothing.
TEST_F(KeyboardTest, ArrangeLayerActsOnlyOnKeysItSwallowed) {
    RigClient* recorder = rig->openRecorder();
    ASSERT_TRUE(recorder);
    AppModel& model = rig->start(config);
    ASSERT_TRUE(rig->activate(*recorder));
    const Frame small = *rig->frameOf(*recorder);
    const xcb_keycode_t altGr = rig->levelThreeShift();
    ASSERT_NE(altGr, 0) << "the test keyboard has no AltGr";
    ASSERT_TRUE(keysBeforeMarker(*recorder));

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer(); }));
    rig->keyTap().decisions.clear();
    rig->rawKey(altGr, true);
    rig->tap(code("f"));
    rig->rawKey(altGr, false);
    auto keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_TRUE(received(*keys, "f")) << "AltGr+f was held back; received " << text(*keys);
    // The tap heard it (a key after the leader would disarm it) and let it pass.
    const auto& decisions = rig->keyTap().decisions;
    const std::string passed = "down " + std::to_string(code("f")) + " passed";
    EXPECT_TRUE(rig->waitUntil([&] { return std::find(decisions.begin(), decisions.end(), passed) != decisions.end(); }))
        << joined(decisions);
    EXPECT_TRUE(model.arrangeLayer());

    const std::uint32_t keypadEnter = 0x4C;
    rig->tap(keypadEnter);
    EXPECT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer(); }));
    keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_EQ(std::count(keys->begin(), keys->end(), rig->keycode(keypadEnter)), 0)
        << "the keypad's Enter reached the window; received " << text(*keys);
    // Whatever the keys did is done by now: the window never moved.
    ASSERT_TRUE(rig->syncWithManager());
    EXPECT_EQ(rig->frameOf(*recorder), small) << "AltGr+f tiled the window";
}

// Two chords in quick succession on two windows, with the glide on: the second window's move
// starts while the first is on its way, and both land on their slots.
TEST_F(KeyboardTest, QuickChordsOnTwoWindowsLandBoth) {
    RigClient* first = rig->openClient({"--title", "First", "--geometry", "400x300+100+100"});
    RigClient* second = rig->openClient({"--title", "Second", "--geometry", "400x300+700+500"});
    ASSERT_TRUE(first && second);
    config.general.animateTiles = true;
    config.general.tileGap = 8;
    config.general.tileHotkeys = {{"move_right", "ctrl+opt+shift+right"}, {"move_left", "ctrl+opt+shift+left"}};
    rig->start(config);
    const Frame area = rig->usableArea(1);
    ASSERT_TRUE(rig->placeAt(*first, frameForTile(TileSlot::topLeft, area, 8)));
    ASSERT_TRUE(rig->placeAt(*second, frameForTile(TileSlot::bottomRight, area, 8)));
    const Frame start = *rig->frameOf(*first);

    ASSERT_TRUE(rig->activate(*first));
    rig->chord("ctrl+opt+shift+right");
    ASSERT_TRUE(rig->waitUntil([&] { return rig->frameOf(*first).value_or(start) != start; })) << "the glide never began";
    ASSERT_TRUE(rig->activate(*second));
    rig->chord("ctrl+opt+shift+left");

    const Frame topRight = frameForTile(TileSlot::topRight, area, 8);
    const Frame bottomLeft = frameForTile(TileSlot::bottomLeft, area, 8);
    EXPECT_TRUE(rig->waitUntil([&] {
        return near(rig->frameOf(*first).value_or(Frame{}), topRight) &&
               near(rig->frameOf(*second).value_or(Frame{}), bottomLeft);
    })) << describe(rig->frameOf(*first).value_or(Frame{})) << " want " << describe(topRight) << "; "
        << describe(rig->frameOf(*second).value_or(Frame{})) << " want " << describe(bottomLeft);
}

}  // namespace
}  // namespace qb::x11it

namespace qb::x11it {
namespace {

// Holds a key until the server has repeated it a few times, then lets go.
void hold(EngineRig& rig, x11test::KeyRepeatWatch& watch, std::uint32_t code) {
    const xcb_keycode_t keycode = rig.keycode(code);
    const int before = watch.presses(keycode);
    rig.key(code, true);
    EXPECT_TRUE(rig.waitUntil([&] { return watch.presses(keycode) >= before + 6; })) << "the server never repeated it";
    rig.key(code, false);
}

// The arrange layer's bare key, its exit key and a leader chord, each held: the key is decided
// once, on its press, and none of its repeats reaches the focused window, not even those that
// come after the key has closed the layer.
TEST_F(KeyboardTest, HeldKeyActsOnceAndItsRepeatsStaySwallowed) {
    RigClient* recorder = startWithLeader("f12");
    ASSERT_TRUE(recorder);
    AppModel& model = rig->model();
    const std::string display = x11test::X11TestServer::shared()->display();
    ASSERT_TRUE(x11test::setKeyRepeat(display, 250, 40));
    x11test::KeyRepeatWatch watch(display);
    ASSERT_TRUE(keysBeforeMarker(*recorder));
    const auto decisionsOf = [&](std::string_view name) {
        return decisionsStartingWith("down " + std::to_string(code(name)) + " ");
    };

    rig->chord("ctrl+opt+cmd+space");
    ASSERT_TRUE(rig->waitUntil([&] { return model.arrangeLayer(); }));
    ASSERT_TRUE(keysBeforeMarker(*recorder));  // the chord's modifiers
    rig->keyTap().decisions.clear();
    hold(*rig, watch, code("f"));
    hold(*rig, watch, code("escape"));
    ASSERT_TRUE(rig->waitUntil([&] { return !model.arrangeLayer(); }));
    auto keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, std::vector<unsigned>{}) << joined(rig->keyTap().decisions);
    EXPECT_EQ(decisionsOf("f"), 1u) << joined(rig->keyTap().decisions);
    EXPECT_EQ(decisionsOf("escape"), 1u) << joined(rig->keyTap().decisions);

    rig->keyTap().decisions.clear();
    rig->tap(code("f12"));
    hold(*rig, watch, code("f"));
    keys = keysBeforeMarker(*recorder);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, std::vector<unsigned>{}) << joined(rig->keyTap().decisions);
    EXPECT_EQ(decisionsOf("f"), 1u) << joined(rig->keyTap().decisions);
}

}  // namespace
}  // namespace qb::x11it
