// Hot keys, the key tap, overlay surfaces, display links and the log of the simulated
// desktop: what the engine's hot-key centre, tap, animator and overlay tests rely on.
#include <gtest/gtest.h>

#include "platform/sim/SimFixture.h"

namespace qb::sim {
namespace {

using port::HotKeyEvent;
using port::TapEventType;

// Plays the part of the user and the system towards the simulated input, overlay, display link and
// log ports. Tests register callbacks or create objects through ports, then use the matching
// member of desktop to press keys, disable the tap or advance time, and read back what was
// recorded. Callbacks write into local vectors, so the order of events can be compared exactly.
class SimInputTest : public SimFixture {};

TEST_F(SimInputTest, HotKeysRefuseHeldCombinationsAndDeliverToTheHandler) {
    std::vector<HotKeyEvent> events;
    desktop.hotKeys.refuse(4, 0x1800);
    // Any handler offered while this status is set is turned down with it and not kept, so the
    // test must set 0 before installing again.
    desktop.hotKeys.setInstallStatus(-1);
    EXPECT_EQ(ports.hotKeys.installHandler([&](HotKeyEvent e) { events.push_back(e); }), -1);
    EXPECT_FALSE(desktop.hotKeys.handlerInstalled());
    desktop.hotKeys.setInstallStatus(0);
    EXPECT_EQ(ports.hotKeys.installHandler([&](HotKeyEvent e) { events.push_back(e); }), 0);

    port::HotKeyRef first, refused, duplicate;
    EXPECT_EQ(ports.hotKeys.registerHotKey(123, 0x1800, 1, first), port::hotKeyOk);
    EXPECT_EQ(ports.hotKeys.registerHotKey(4, 0x1800, 2, refused), port::hotKeyExistsStatus);
    // The same key and modifiers clash even under a new id, 3 instead of 1.
    EXPECT_EQ(ports.hotKeys.registerHotKey(123, 0x1800, 3, duplicate), port::hotKeyExistsStatus);
    EXPECT_NE(first.value, 0u);
    EXPECT_EQ(refused.value, 0u);
    EXPECT_EQ(desktop.hotKeys.registrations(), (std::vector<SimHotKeys::Registration>{{first, 123, 0x1800, 1}}));

    EXPECT_TRUE(desktop.hotKeys.press(1));
    EXPECT_TRUE(desktop.hotKeys.releaseKey(123, 0x1800));
    EXPECT_FALSE(desktop.hotKeys.press(2));  // refused: never delivered
    // deliver goes straight to the handler: id 9 was not registered and still arrives.
    EXPECT_TRUE(desktop.hotKeys.deliver({9, true}));
    // The flag is false for a press and true for a release. The press is made by id, the release
    // by key and modifiers, and both arrive as id 1.
    EXPECT_EQ(events, (std::vector<HotKeyEvent>{{1, false}, {1, true}, {9, true}}));

    EXPECT_EQ(ports.hotKeys.unregisterHotKey(first), port::hotKeyOk);
    EXPECT_EQ(ports.hotKeys.unregisterHotKey(first), port::hotKeyInvalidStatus);
    EXPECT_FALSE(desktop.hotKeys.press(1));
    desktop.hotKeys.allow(4, 0x1800);
    EXPECT_EQ(ports.hotKeys.registerHotKey(4, 0x1800, 4, refused), port::hotKeyOk);
    // Refused attempts count too: ids 1, 2, 3 and 4 make four calls with two successes. The failed
    // second unregister is likewise counted.
    EXPECT_EQ(desktop.hotKeys.registerCalls(), 4);
    EXPECT_EQ(desktop.hotKeys.unregisterCalls(), 2);
}

TEST_F(SimInputTest, KeyTapReportsWhetherTheCallbackSwallowed) {
    std::vector<std::string> seen;
    auto tap = ports.keyTap.createTap([&](TapEventType type, const port::TapEvent& e) {
        // Records type, key code and characters, so a shifted key 4 gives "10:4:H".
        seen.push_back(std::to_string(static_cast<std::uint32_t>(type)) + ":" + std::to_string(e.keyCode) + ":" +
                       e.characters);
        return e.keyCode == 4;
    });
    ASSERT_TRUE(tap);
    EXPECT_FALSE(desktop.keyTap.keyDown(4, 0, "h"));  // created disabled
    tap->enable(true);
    EXPECT_TRUE(desktop.keyTap.keyDown(4, port::tapFlagShift, "H"));
    EXPECT_FALSE(desktop.keyTap.keyDown(38, 0, "j"));
    EXPECT_FALSE(desktop.keyTap.flagsChanged(58, port::tapFlagOption));

    desktop.keyTap.setEnforceInterest(true);
    // The callback still runs and returns true, which is why "10:4:h" appears twice in seen; only
    // the reported result changes to false.
    EXPECT_FALSE(desktop.keyTap.keyDown(4, 0, "h"));  // not in the interest: the backend could not swallow it
    tap->setInterest({std::nullopt, false, {}, {4}});
    EXPECT_TRUE(desktop.keyTap.keyDown(4, 0, "h"));
    EXPECT_EQ(desktop.keyTap.interest()->bareKeyCodes, (std::vector<std::uint32_t>{4}));

    // Turns the tap off and tells the callback through an event of this type, the last entry in
    // seen. The key pressed afterwards adds none.
    desktop.keyTap.disable(TapEventType::disabledByTimeout);
    EXPECT_FALSE(tap->isEnabled());
    EXPECT_FALSE(desktop.keyTap.keyDown(4, 0, "h"));
    EXPECT_EQ(seen, (std::vector<std::string>{"10:4:H", "10:38:j", "12:58:", "10:4:h", "10:4:h", "4294967294:0:"}));

    tap.reset();
    EXPECT_FALSE(desktop.keyTap.hasLiveTap());
    desktop.model.inputMonitoring = false;
    EXPECT_FALSE(ports.keyTap.canListen());
    EXPECT_EQ(ports.keyTap.createTap([](TapEventType, const port::TapEvent&) { return true; }), nullptr);
    // The attempt without input monitoring returned null and is not counted.
    EXPECT_EQ(desktop.keyTap.tapsCreated(), 1u);
}

TEST_F(SimInputTest, OverlaySurfacesRecordSizeFrameVisibilityAndFlags) {
    auto panel = ports.overlays.createSurface(port::SurfaceKind::panel, {860, 250});
    auto ring = ports.overlays.createSurface(port::SurfaceKind::ring, {0, 0});
    EXPECT_EQ(panel->frame(), (port::Rect{0, 0, 860, 250}));
    EXPECT_FALSE(panel->isVisible());

    panel->setContentSize({1080, 420});
    panel->setFrameOrigin({180, 28});
    panel->orderFront();
    ring->setFrame({95, 20, 730, 885}, true);
    ring->setRingFocused(true);
    ring->setIgnoresMouseEvents(true);
    ring->orderFront();
    ring->orderOut();

    auto panels = desktop.overlays.of(port::SurfaceKind::panel, true);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].frame, (port::Rect{180, 28, 1080, 420}));
    EXPECT_EQ(panels[0].orderFrontCount, 1);
    auto rings = desktop.overlays.of(port::SurfaceKind::ring);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_FALSE(rings[0].visible);
    EXPECT_TRUE(rings[0].ringFocused);
    EXPECT_TRUE(rings[0].ignoresMouse);
    EXPECT_EQ(rings[0].redrawCount, 2);

    // Taken before the reset, since the surface can no longer be asked for it afterwards.
    auto ringId = ring->id();
    ring.reset();
    EXPECT_TRUE(desktop.overlays.of(port::SurfaceKind::ring).empty());
    // The record of a destroyed surface stays, marked as not alive: of() no longer lists it, while
    // find() and all() still do.
    EXPECT_FALSE(desktop.overlays.find(ringId)->alive);
    EXPECT_EQ(desktop.overlays.all().size(), 2u);
}

TEST_F(SimInputTest, DisplayLinkFiresAtTheScreenRateUntilInvalidated) {
    std::vector<double> stamps;
    auto link = ports.displayLinks.make(fixture::mainScreen, {60, 120, 120},
                                        [&](double t) { stamps.push_back(t - ManualClock::start); });
    ASSERT_TRUE(link);
    EXPECT_EQ(ports.displayLinks.make(port::ScreenId{77}, {}, [](double) {}), nullptr);
    // At 60 Hz, 0.05 s holds exactly three frames, and the third, due at the very end of the
    // advance, is included. The requested range reaches 120, but the main screen's rate decides.
    desktop.advance(0.05);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_NEAR(stamps[2], 3.0 / 60, 1e-9);
    EXPECT_EQ(desktop.displayLinks.liveCount(), 1u);
    link->invalidate();
    // Time for six more frames, none of which may reach the callback.
    desktop.advance(0.1);
    EXPECT_EQ(stamps.size(), 3u);
    EXPECT_EQ(desktop.displayLinks.liveCount(), 0u);
    // The request is kept as it was made, even after the link is invalidated.
    EXPECT_EQ(desktop.displayLinks.requests().front().range, (port::FrameRateRange{60, 120, 120}));
}

TEST_F(SimInputTest, LogKeepsLinesPerCategoryInOrder) {
    ports.log.log("Hotkey", "handler status=0 retained=true");
    ports.log.log("Census", "other");
    ports.log.log("Hotkey", "apply unchanged, 3 chords still registered");
    EXPECT_EQ(desktop.log.lines("Hotkey"), (std::vector<std::string>{"handler status=0 retained=true",
                                                                     "apply unchanged, 3 chords still registered"}));
    EXPECT_EQ(desktop.log.all().size(), 3u);
}

}  // namespace
}  // namespace qb::sim
