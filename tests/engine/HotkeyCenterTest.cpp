// Global hot keys on the simulated desktop: registration, firing on key-up, the release
// watchdog, the apply fingerprint and recovery from failed registrations, by their log lines.
#include "engine/HotkeyCenter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/hotkey/HotkeyParser.h"
#include "platform/sim/SimDesktop.h"
#include "TapActionPrinter.h"

namespace qb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 6144 is 4096 + 2048, one bit for each modifier. The expected log lines spell the same value out
// as modifiers=6144, so a change here has to be made in those strings too.
constexpr std::uint32_t ctrlOpt = 6144;  // the ctrl and opt mask bits
// keyF and keyM turn up in the log lines as key=3 and key=46. keyH is never registered as a chord;
// it is typed straight at the key tap to see whether the arrange layer is on.
constexpr std::uint32_t keyF = 3, keyM = 46, keyH = 4;

HotkeyCenter::Binding bind(std::string token, std::string_view chord) {
    return {std::move(token), HotkeyParser::parse(chord)};
}

// Members are destroyed in reverse order, so center, which is built from desk.ports(), goes first
// and can still unregister its chords on a live desk. The action callback captures this and
// appends to fired, which makes fired the record of what ran and in which order.
class HotkeyCenterTest : public ::testing::Test {
protected:
    HotkeyCenterTest() {
        center.setOnAction([this](const TapAction& action) { fired.push_back(action); });
    }

    // The "Hotkey" lines written since the last call.
    std::vector<std::string> newLines() {
        // The log is never cleared. seen remembers how many lines earlier calls returned, so each
        // call copies only the tail: with seen at 4 and 10 lines logged, the last 6 come back.
        // Tests also call this for its side effect, to drop the lines of their setup.
        auto lines = desk.log.lines("Hotkey");
        std::vector<std::string> out(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
        seen = lines.size();
        return out;
    }

    // Events are queued, so the desktop has to run until idle before fired or the log shows the
    // result. A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed
    // but carries on.
    void press(std::uint32_t id) { ASSERT_TRUE(desk.hotKeys.press(id)); desk.runUntilIdle(); }
    void release(std::uint32_t id) { ASSERT_TRUE(desk.hotKeys.release(id)); desk.runUntilIdle(); }

    sim::SimDesktop desk;
    HotkeyCenter center{desk.ports()};
    std::vector<TapAction> fired;
    std::size_t seen = 0;

    // The order matters: on a fresh centre the first apply gives tile:fill id 1 and
    // com.example.mail id 2, and many tests press, release or deliver those ids directly.
    const std::vector<HotkeyCenter::Binding> two = {bind("tile:fill", "ctrl+opt+f"),
                                                    bind("com.example.mail", "ctrl+opt+m")};
};

TEST_F(HotkeyCenterTest, RegistersAndFiresOnReleaseNotOnPress) {
    center.apply(two, false, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("handler status=0 retained=true",
                                        "register token=tile:fill key=3 modifiers=6144 status=0",
                                        "register token=com.example.mail key=46 modifiers=6144 status=0",
                                        "apply registered 2 chords failed=false arrangeLayer=false tap=true"));
    // Ids follow the order of the bindings and start at 1.
    ASSERT_EQ(desk.hotKeys.registrations().size(), 2u);
    EXPECT_EQ(desk.hotKeys.idFor(keyF, ctrlOpt), 1u);
    EXPECT_EQ(desk.hotKeys.idFor(keyM, ctrlOpt), 2u);

    press(1);
    EXPECT_THAT(fired, IsEmpty());
    release(1);
    press(2);
    release(2);
    // A token with the tile: prefix arrives as a tile action, while any other token is passed on
    // as it is.
    EXPECT_THAT(fired, ElementsAre(TapAction::tile(TileAction::fill()), TapAction::token("com.example.mail")));
    EXPECT_THAT(newLines(), ElementsAre("press id=1 token=tile:fill decision=hold",
                                        "release id=1 token=tile:fill decision=run", "fire token=tile:fill",
                                        "press id=2 token=com.example.mail decision=hold",
                                        "release id=2 token=com.example.mail decision=run",
                                        "fire token=com.example.mail"));

    // The watchdogs were cancelled by the key-ups.
    desk.advance(2.0);
    // Two seconds is well past the release watchdog, so a timer left running by either press would
    // show up here as a third action or as a "key-up missing" line.
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_THAT(newLines(), IsEmpty());
}

// Regression: a centre that went away left its chords registered, so every chord of the
// next centre on the same desktop was refused as a duplicate.
TEST_F(HotkeyCenterTest, ADestroyedCentreGivesItsChordsBack) {
    {
        // The inner scope ends the first centre's life while the desktop lives on, so the
        // registrations counted after it are what its destructor left behind.
        HotkeyCenter first{desk.ports()};
        first.apply(two, false, std::nullopt);
        ASSERT_EQ(desk.hotKeys.registrations().size(), 2u);
    }
    EXPECT_EQ(desk.hotKeys.registrations().size(), 0u);
    newLines();
    center.apply(two, false, std::nullopt);
    EXPECT_EQ(newLines().back(), "apply registered 2 chords failed=false arrangeLayer=false tap=true");
}

// Of five bindings two are registered. The leader chord is passed over without a log line, since
// it belongs to the tap. The other two skips are logged, yet neither sets failed, so they don't
// force the next apply to register again.
TEST_F(HotkeyCenterTest, SkipsLeaderUnmappedAndDuplicateChords) {
    // The odd chord is built by hand to give it a key name with no key code. opt+ctrl+f is written
    // in another modifier order than ctrl+opt+f, still counts as the same chord, and is logged in
    // the fixed order.
    center.apply({bind("com.example.notes", "leader+n"), bind("tile:fill", "ctrl+opt+f"),
                  {"com.example.odd", HotkeyChord{{HotkeyModifier::ctrl}, HotkeyKey::named("nosuchkey")}},
                  bind("com.example.second", "opt+ctrl+f"), bind("com.example.mail", "ctrl+opt+m")},
                 false, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("handler status=0 retained=true",
                                        "register token=tile:fill key=3 modifiers=6144 status=0",
                                        "skip token=com.example.odd chord=ctrl+nosuchkey unmapped key",
                                        "skip duplicate token=com.example.second chord=ctrl+opt+f",
                                        "register token=com.example.mail key=46 modifiers=6144 status=0",
                                        "apply registered 2 chords failed=false arrangeLayer=false tap=true"));
    EXPECT_EQ(desk.hotKeys.registrations().size(), 2u);
}

TEST_F(HotkeyCenterTest, FingerprintKeepsRegistrationsUntilSomethingChanges) {
    center.apply(two, false, std::nullopt);
    newLines();
    // The count is compared after the two repeated applies, which proves that the system was not
    // asked again, beyond what the log says.
    const int registerCalls = desk.hotKeys.registerCalls();

    center.apply(two, false, std::nullopt);
    center.apply({two[1], two[0]}, false, std::nullopt);  // order alone is no change
    EXPECT_THAT(newLines(), ElementsAre("apply unchanged, 2 chords still registered",
                                        "apply unchanged, 2 chords still registered"));
    EXPECT_EQ(desk.hotKeys.registerCalls(), registerCalls);

    // Each of these is a change: everything is registered again under rising ids.
    struct Case {
        std::vector<HotkeyCenter::Binding> bindings;
        bool arrangeLayer;
        std::optional<HotkeyKey> leader;
    };
    // Each case differs from the one before it in one input: first the arrange layer, then the
    // leader, then the token on ctrl+opt+m. The last keeps the same keys, so it shows that the
    // fingerprint covers tokens as well as chords.
    const std::vector<Case> changes = {
        {two, true, std::nullopt},
        {two, true, HotkeyKey::named("caps")},
        {{two[0], bind("com.example.calendar", "ctrl+opt+m")}, true, HotkeyKey::named("caps")},
    };
    // The first apply used ids 1 and 2, and ids are not reused by a later apply, so the three
    // changes are expected at 3 and 4, 5 and 6, 7 and 8.
    std::uint32_t firstID = 3;
    for (const auto& change : changes) {
        center.apply(change.bindings, change.arrangeLayer, change.leader);
        const auto lines = newLines();
        // Five lines are two unregister, two register and one summary. There is no handler line,
        // because the handler retained by the first apply is not installed again.
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[0], "unregister token=tile:fill status=0");
        EXPECT_EQ(lines[4], "apply registered 2 chords failed=false arrangeLayer=true tap=true");
        EXPECT_EQ(desk.hotKeys.idFor(keyF, ctrlOpt), firstID);
        EXPECT_EQ(desk.hotKeys.idFor(keyM, ctrlOpt), firstID + 1);
        firstID += 2;
    }
}

TEST_F(HotkeyCenterTest, RefusedRegistrationIsRetriedByTheNextApply) {
    desk.hotKeys.refuse(keyF, ctrlOpt);
    center.apply(two, false, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("handler status=0 retained=true",
                                        "register token=tile:fill key=3 modifiers=6144 status=-9878",
                                        "register token=com.example.mail key=46 modifiers=6144 status=0",
                                        "apply registered 1 chords failed=true arrangeLayer=false tap=true"));
    EXPECT_FALSE(desk.hotKeys.pressKey(keyF, ctrlOpt));
    // held() lists the bindings whose registration was refused, and it empties once an apply gets
    // them through.
    EXPECT_THAT(center.held(), ElementsAre(two[0]));

    desk.hotKeys.allow(keyF, ctrlOpt);
    // The arguments are the same as before, yet this is not taken as unchanged: a failed apply
    // must not leave a fingerprint that blocks the retry. The chord that did succeed is
    // unregistered first, so both are registered from scratch.
    center.apply(two, false, std::nullopt);
    EXPECT_THAT(center.held(), IsEmpty());
    EXPECT_THAT(newLines(), ElementsAre("unregister token=com.example.mail status=0",
                                        "register token=tile:fill key=3 modifiers=6144 status=0",
                                        "register token=com.example.mail key=46 modifiers=6144 status=0",
                                        "apply registered 2 chords failed=false arrangeLayer=false tap=true"));
    center.apply(two, false, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("apply unchanged, 2 chords still registered"));
}

// A chord counts as taken only once its registration succeeds. The second token is therefore tried
// as well, and not skipped as a duplicate, and both end up in held().
TEST_F(HotkeyCenterTest, RefusedChordLeavesItsKeysToALaterToken) {
    desk.hotKeys.refuse(keyF, ctrlOpt);
    center.apply({bind("tile:fill", "ctrl+opt+f"), bind("com.example.second", "ctrl+opt+f")}, false, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("handler status=0 retained=true",
                                        "register token=tile:fill key=3 modifiers=6144 status=-9878",
                                        "register token=com.example.second key=3 modifiers=6144 status=-9878",
                                        "apply registered 0 chords failed=true arrangeLayer=false tap=true"));
    EXPECT_THAT(center.held(), ElementsAre(bind("tile:fill", "ctrl+opt+f"), bind("com.example.second", "ctrl+opt+f")));
}

TEST_F(HotkeyCenterTest, WatchdogFiresALostKeyUpAfterReRegistering) {
    center.apply(two, false, std::nullopt);
    newLines();
    press(1);
    // The two steps bracket the watchdog: nothing has fired at 0.74 s, and the action has at 0.74
    // + 0.02 = 0.76 s.
    desk.advance(0.74);
    EXPECT_THAT(fired, IsEmpty());
    desk.advance(0.02);
    EXPECT_THAT(fired, ElementsAre(TapAction::tile(TileAction::fill())));
    release(1);  // arrives late: ignored
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_THAT(newLines(), ElementsAre("press id=1 token=tile:fill decision=hold",
                                        "key-up missing id=1 token=tile:fill; re-registering",
                                        "rearm id=1 token=tile:fill unregister=0 register=0", "fire token=tile:fill",
                                        "release id=1 token=tile:fill decision=ignore"));
    // Re-registering after a lost key-up keeps the id, unlike an apply, so the late release still
    // finds its token in the log but is ignored because the press has already acted.
    EXPECT_EQ(desk.hotKeys.idFor(keyF, ctrlOpt), 1u);
}

TEST_F(HotkeyCenterTest, SecondPressWhileHeldFiresAndRearms) {
    center.apply(two, false, std::nullopt);
    newLines();
    press(1);
    // A second press with no release between them means the first key-up was lost. The first press
    // acts at once, the chord is registered again, and the second press is now the one being held,
    // so its own release fires the second action.
    press(1);
    EXPECT_EQ(fired.size(), 1u);
    release(1);
    // Running past the watchdog shows that no timer from either press is left to fire a third
    // action.
    desk.advance(1.0);
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_THAT(newLines(), ElementsAre("press id=1 token=tile:fill decision=hold",
                                        "press id=1 token=tile:fill decision=runAndRearm",
                                        "rearm id=1 token=tile:fill unregister=0 register=0", "fire token=tile:fill",
                                        "release id=1 token=tile:fill decision=run", "fire token=tile:fill"));
}

TEST_F(HotkeyCenterTest, FailedReRegistrationDropsTheEntryAndTheNextApplyRestoresIt) {
    center.apply(two, false, std::nullopt);
    newLines();
    press(1);
    desk.hotKeys.refuse(keyF, ctrlOpt);  // someone else takes the chord while it is held
    // The watchdog unregisters the chord and then fails to register it, so the entry is gone.
    // Firing does not depend on that result.
    desk.advance(0.76);
    EXPECT_THAT(fired, ElementsAre(TapAction::tile(TileAction::fill())));  // the press still counts
    EXPECT_FALSE(desk.hotKeys.idFor(keyF, ctrlOpt).has_value());
    // The event is delivered directly because id 1 no longer has a registration; the log shows
    // token=? for the same reason.
    desk.hotKeys.deliver({1, true});  // the key-up, after the registration was lost
    desk.runUntilIdle();
    EXPECT_THAT(newLines(), ElementsAre("press id=1 token=tile:fill decision=hold",
                                        "key-up missing id=1 token=tile:fill; re-registering",
                                        "rearm id=1 token=tile:fill unregister=0 register=-9878",
                                        "fire token=tile:fill", "release id=1 token=? decision=ignore"));

    desk.hotKeys.allow(keyF, ctrlOpt);
    // Same arguments again, but the dropped entry makes this a full apply. Only com.example.mail
    // is unregistered, since tile:fill has nothing left to give back.
    center.apply(two, false, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("unregister token=com.example.mail status=0",
                                        "register token=tile:fill key=3 modifiers=6144 status=0",
                                        "register token=com.example.mail key=46 modifiers=6144 status=0",
                                        "apply registered 2 chords failed=false arrangeLayer=false tap=true"));
}

TEST_F(HotkeyCenterTest, EventsForUnknownIdsFireNothing) {
    center.apply(two, false, std::nullopt);
    newLines();
    desk.hotKeys.deliver({99, false});
    desk.hotKeys.deliver({99, true});
    desk.runUntilIdle();
    EXPECT_THAT(fired, IsEmpty());
    // The hold or run decision is made from the id alone; the token is looked up only on firing,
    // which is where an unknown id ends.
    EXPECT_THAT(newLines(), ElementsAre("press id=99 token=? decision=hold", "release id=99 token=? decision=run",
                                        "fire id=99 has no token"));

    // Its key-up lost as well: the watchdog finds nothing to re-register and nothing to fire.
    desk.hotKeys.deliver({98, false});
    desk.runUntilIdle();
    desk.advance(HotkeyCenter::releaseWatchdog);
    EXPECT_THAT(fired, IsEmpty());
    EXPECT_THAT(newLines(), ElementsAre("press id=98 token=? decision=hold",
                                        "key-up missing id=98 token=?; re-registering",
                                        "rearm id=98 has no registration", "fire id=98 has no token"));
}

// Regression: a chord pressed as the arrange layer came on screen did nothing. Its key events
// were on their way with the ids of the registrations the layer's apply then replaced.
TEST_F(HotkeyCenterTest, AChordPressedAsTheChordsAreRegisteredAgainStillActs) {
    center.apply(two, false, std::nullopt);
    desk.hotKeys.deliver({1, false});
    // The press of id 1 is still in the queue when this apply replaces ids 1 and 2 with 3 and 4.
    // The old id must go on leading to tile:fill, for the press and for the release that follows.
    center.apply(two, true, std::nullopt);
    EXPECT_EQ(desk.hotKeys.idFor(keyF, ctrlOpt), 3u);
    desk.runUntilIdle();
    desk.hotKeys.deliver({1, true});
    desk.runUntilIdle();
    EXPECT_THAT(fired, ElementsAre(TapAction::tile(TileAction::fill())));
    // Its release lost instead: the watchdog fires it all the same.
    desk.hotKeys.deliver({4, false});
    // Turning the arrange layer back off is a change, so ids 3 and 4 are replaced while the press
    // of id 4 is still queued.
    center.apply(two, false, std::nullopt);
    desk.runUntilIdle();
    desk.advance(HotkeyCenter::releaseWatchdog);
    EXPECT_THAT(fired, ElementsAre(TapAction::tile(TileAction::fill()), TapAction::token("com.example.mail")));
}

// Regression: a chord held while config.toml was saved did nothing. The apply that registered
// the chords again forgot the press, and the key-up named a registration the apply after it no
// longer knew. Held across one or two applies, released before the watchdog, after it or never,
// the press acts once.
TEST_F(HotkeyCenterTest, AChordHeldWhileTheChordsAreRegisteredAgainActsOnce) {
    struct Case {
        const char* name;
        int applies;
        std::optional<double> releasedAt;  // seconds after the press; none: the key-up is lost
    };
    const std::vector<Case> cases = {{"one apply, released at 0.7 s", 1, 0.7},
                                     {"one apply, released at 1.5 s", 1, 1.5},
                                     {"one apply, key-up lost", 1, std::nullopt},
                                     {"two applies, released at 0.7 s", 2, 0.7},
                                     {"two applies, released at 1.5 s", 2, 1.5},
                                     {"two applies, key-up lost", 2, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own desktop and centre, so ids start at 1 again and no held press or
        // timer carries over from the case before.
        sim::SimDesktop desktop;
        HotkeyCenter centre{desktop.ports()};
        std::vector<TapAction> actions;
        centre.setOnAction([&actions](const TapAction& action) { actions.push_back(action); });
        centre.apply(two, false, std::nullopt);
        desktop.hotKeys.deliver({1, false});
        desktop.runUntilIdle();
        // Half a second is short of the watchdog, so the press is still held when the applies run.
        desktop.advance(0.5);
        for (int apply = 1; apply <= c.applies; ++apply) {
            // Each apply registers every chord under new ids: the arrange layer turns.
            centre.apply(two, apply % 2 == 1, std::nullopt);
            desktop.runUntilIdle();
        }
        if (c.releasedAt) {
            // Half a second has already passed: a release at 0.7 s needs 0.2 s more and comes
            // before the watchdog, while one at 1.5 s needs 1.0 s more and comes after it.
            desktop.advance(*c.releasedAt - 0.5);
            desktop.hotKeys.deliver({1, true});
            desktop.runUntilIdle();
        }
        // The extra time lets the watchdog act where the key-up is lost, and would expose a second
        // action where the press has already acted.
        desktop.advance(2.0);
        EXPECT_THAT(actions, ElementsAre(TapAction::tile(TileAction::fill())));
    }
}

TEST_F(HotkeyCenterTest, HandlerAndTapAreRetriedByEveryApply) {
    desk.hotKeys.setInstallStatus(port::hotKeyHandlerFailedStatus);
    desk.model.inputMonitoring = false;
    // A failed handler and a tap that can't start do not stop the chords from being registered,
    // and failed stays false because it speaks only of registrations.
    center.apply(two, true, std::nullopt);
    EXPECT_THAT(newLines(), ElementsAre("handler status=-9874 retained=false",
                                        "register token=tile:fill key=3 modifiers=6144 status=0",
                                        "register token=com.example.mail key=46 modifiers=6144 status=0",
                                        "apply registered 2 chords failed=false arrangeLayer=true tap=false"));
    EXPECT_FALSE(center.tap().running());

    desk.hotKeys.setInstallStatus(port::hotKeyOk);
    desk.model.inputMonitoring = true;
    // The handler is tried again because none was retained.
    center.apply(two, true, std::nullopt);  // the tap now runs: a change
    const auto lines = newLines();
    EXPECT_EQ(lines.front(), "handler status=0 retained=true");
    EXPECT_EQ(lines.back(), "apply registered 2 chords failed=false arrangeLayer=true tap=true");
    EXPECT_TRUE(center.tap().running());
    EXPECT_TRUE(desk.keyTap.keyDown(keyH, 0, "h"));  // the arrange layer reached the tap
}

TEST_F(HotkeyCenterTest, LeaderChordsReachTheTapAndTileTokensTile) {
    desk.keyTap.setEnforceInterest(true);
    center.apply({bind("tile:focus-up", "leader+k"), bind("com.example.mail", "leader+m")}, false,
                 HotkeyKey::named("caps"));
    // Leader chords take no system registration; they are recognised by the tap alone.
    EXPECT_THAT(desk.hotKeys.registrations(), IsEmpty());
    constexpr std::uint32_t caps = 57, keyK = 40;

    EXPECT_TRUE(desk.keyTap.flagsChanged(caps, 0));
    EXPECT_TRUE(desk.keyTap.keyDown(keyK, 0, "k"));
    // The leader arms the tap for one chord only, so it has to be pressed again before m. The last
    // keyDown, sent without it, returns false.
    EXPECT_TRUE(desk.keyTap.flagsChanged(caps, 0));
    EXPECT_TRUE(desk.keyTap.keyDown(keyM, 0, "m"));
    desk.runUntilIdle();
    EXPECT_THAT(fired, ElementsAre(TapAction::tile(TileAction::focus(Direction::up)),
                                   TapAction::token("com.example.mail")));
    EXPECT_FALSE(desk.keyTap.keyDown(keyK, 0, "k"));  // not armed any more
}

}  // namespace
}  // namespace qb
