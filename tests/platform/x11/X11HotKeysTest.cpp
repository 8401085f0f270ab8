// Hot keys as root grabs: chords typed through XTEST fire pressed and released whatever the
// lock keys, a chord another client holds is refused, key events and keyboard changes another
// client forges count for nothing, and a real keyboard change is read once per burst.
#include <gtest/gtest.h>

#include <functional>

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include "ForgedEvents.h"
#include "KeyRepeat.h"
#include "ModifierMapGuard.h"
#include "X11Fixture.h"
#include "platform/x11/X11Keyboard.h"

namespace qb::x11test {
namespace {

constexpr std::uint32_t keyK = 0x28, keyJ = 0x26, keyCtrl = 0x3B, keyOpt = 0x3A, keyCmd = 0x37;
constexpr std::uint32_t keyCaps = 0x39, keyNumLock = 0x47, keyFn = 0x3F, keySuper = 0x37;
constexpr std::uint32_t ctrlOpt = 0x1000 | 0x800;

class X11HotKeysTest : public X11Fixture {
protected:
    void SetUp() override {
        X11Fixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        typist_ = std::make_unique<x11::X11Connection>(server().display().c_str(), log_);
        keyboard_ = std::make_unique<x11::X11Keyboard>(*typist_);
        desktop().hotKeys().installHandler([this](port::HotKeyEvent e) { events_.push_back(e); });
    }
    void TearDown() override {
        if (keyboard_) {
            // Leave the locks off for the next test.
            if (lockState() & XCB_MOD_MASK_LOCK) tap(keyCaps);
            if (lockState() & XCB_MOD_MASK_2) tap(keyNumLock);
        }
        keyboard_.reset();
        typist_.reset();
        X11Fixture::TearDown();
    }
    void key(std::uint32_t code, bool press) {
        auto keycode = keyboard_->keycode(code);
        ASSERT_TRUE(keycode.has_value()) << code;
        xcb_test_fake_input(typist_->xcb(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *keycode, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        typist_->flush();
    }
    void tap(std::uint32_t code) {
        key(code, true);
        key(code, false);
    }
    // Presses the modifiers in order, taps the key, releases the modifiers in reverse.
    void chord(const std::vector<std::uint32_t>& modifiers, std::uint32_t code) {
        for (std::uint32_t m : modifiers) key(m, true);
        tap(code);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) key(*it, false);
    }
    std::uint16_t lockState() {
        auto reply = xcb_query_pointer_reply(typist_->xcb(), xcb_query_pointer(typist_->xcb(), typist_->root()), nullptr);
        std::uint16_t mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    }

    std::unique_ptr<x11::X11Connection> typist_;
    std::unique_ptr<x11::X11Keyboard> keyboard_;
    std::vector<port::HotKeyEvent> events_;
};

TEST_F(X11HotKeysTest, ChordFiresPressedAndReleasedInEveryLockState) {
    port::HotKeyRef ref;
    ASSERT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt, 7, ref), port::hotKeyOk);
    EXPECT_NE(ref.value, 0u);
    struct LockCase {
        const char* name;
        std::uint16_t locks;
    };
    const std::vector<LockCase> cases = {{"none", 0},
                                         {"caps", XCB_MOD_MASK_LOCK},
                                         {"caps+num", XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2},
                                         {"num", XCB_MOD_MASK_2}};
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        if ((lockState() ^ c.locks) & XCB_MOD_MASK_LOCK) tap(keyCaps);
        if ((lockState() ^ c.locks) & XCB_MOD_MASK_2) tap(keyNumLock);
        ASSERT_TRUE(waitUntil([&] { return lockState() == c.locks; }));
        events_.clear();
        chord({keyCtrl}, keyK);  // not the registered chord: nothing fires
        chord({keyCtrl, keyOpt}, keyK);
        ASSERT_TRUE(waitUntil([&] { return events_.size() >= 2; })) << [&] { std::string o; for (auto& l : log_.lines()) o += l + "\n"; return o; }();
        EXPECT_EQ(events_, (std::vector<port::HotKeyEvent>{{7, false}, {7, true}}));
    }
}

TEST_F(X11HotKeysTest, ReleaseIsReportedWhenModifiersGoFirst) {
    port::HotKeyRef ref;
    ASSERT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt, 3, ref), port::hotKeyOk);
    key(keyCtrl, true);
    key(keyOpt, true);
    key(keyK, true);
    key(keyOpt, false);
    key(keyCtrl, false);
    key(keyK, false);
    ASSERT_TRUE(waitUntil([&] { return events_.size() >= 2; }));
    EXPECT_EQ(events_, (std::vector<port::HotKeyEvent>{{3, false}, {3, true}}));
}

// One physical press is one press, however long the server repeats it; two taps are two.
TEST_F(X11HotKeysTest, HeldChordIsPressedOnceWhileTheServerRepeatsIt) {
    port::HotKeyRef ref;
    ASSERT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt, 5, ref), port::hotKeyOk);
    ASSERT_TRUE(setKeyRepeat(server().display(), 250, 40));
    KeyRepeatWatch watch(server().display());
    const xcb_keycode_t k = *keyboard_->keycode(keyK);
    key(keyCtrl, true);
    key(keyOpt, true);
    key(keyK, true);
    ASSERT_TRUE(waitUntil([&] { return watch.presses(k) >= 6; }));
    key(keyK, false);
    tap(keyK);
    key(keyOpt, false);
    key(keyCtrl, false);
    ASSERT_TRUE(waitUntil([&] { return events_.size() >= 4; }));
    EXPECT_EQ(events_, (std::vector<port::HotKeyEvent>{{5, false}, {5, true}, {5, false}, {5, true}}));
}

TEST_F(X11HotKeysTest, ChordHeldByAnotherClientIsRefused) {
    auto keycode = keyboard_->keycode(keyJ);
    ASSERT_TRUE(keycode);
    {
        x11::X11Connection other(server().display().c_str(), log_);
        auto cookie = xcb_grab_key_checked(other.xcb(), 1, other.root(), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                           *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        ASSERT_EQ(xcb_request_check(other.xcb(), cookie), nullptr);

        port::HotKeyRef ref{99};
        EXPECT_EQ(desktop().hotKeys().registerHotKey(keyJ, 0x1000 | 0x200, 1, ref), port::hotKeyExistsStatus);
        EXPECT_EQ(ref.value, 0u);
        // The refusal is the caller's to report; the trapped BadAccess is not logged.
        EXPECT_FALSE(log_.contains("BadAccess"));
    }
    // Once the other client is gone the chord is free; a second registration of it is refused.
    port::HotKeyRef first, second;
    EXPECT_TRUE(waitUntil([&] { return desktop().hotKeys().registerHotKey(keyJ, 0x1000 | 0x200, 1, first) == 0; }));
    EXPECT_EQ(desktop().hotKeys().registerHotKey(keyJ, 0x1000 | 0x200, 2, second), port::hotKeyExistsStatus);
    EXPECT_EQ(desktop().hotKeys().unregisterHotKey(first), port::hotKeyOk);
    EXPECT_EQ(desktop().hotKeys().unregisterHotKey(first), port::hotKeyInvalidStatus);
    EXPECT_EQ(desktop().hotKeys().registerHotKey(keyJ, 0x1000 | 0x200, 2, second), port::hotKeyOk);
}

// A grab of the left Super key as window managers take it: IceWM in every state (its
// Win95Keys), Cinnamon's menu bare through XInput 2, a key binder bare through a core grab.
// True when the server let `c` have it.
enum class SuperGrab { everyState, bareXInput, bareCore };
bool grabSuper(xcb_connection_t* c, xcb_window_t root, xcb_keycode_t super, SuperGrab kind) {
    if (kind == SuperGrab::bareXInput) {
        std::free(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
        const std::uint32_t bare = 0;
        auto* reply = xcb_input_xi_passive_grab_device_reply(
            c,
            xcb_input_xi_passive_grab_device(c, XCB_CURRENT_TIME, root, XCB_CURSOR_NONE, super, 3, 1, 1,
                                             XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_SYNC,
                                             XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask, &bare),
            nullptr);
        const bool ok = reply && xcb_input_xi_passive_grab_device_modifiers_length(reply) == 0;
        std::free(reply);
        return ok;
    }
    const std::uint16_t state = kind == SuperGrab::everyState ? XCB_MOD_MASK_ANY : 0;
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, state, super, XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC));
    std::free(error);
    return !error;
}

// The probe tells which press order a stand-in takes, and leaves the key as it found it.
TEST_F(X11HotKeysTest, TheSuperKeyAnotherClientTakesIsToldByItsPressOrder) {
    const xcb_keycode_t super = *keyboard_->keycode(keySuper);
    struct Case {
        const char* name;
        std::optional<SuperGrab> grab;
        port::SuperTaken told;
    };
    const std::vector<Case> cases = {{"nobody", std::nullopt, port::SuperTaken::none},
                                     {"IceWM", SuperGrab::everyState, port::SuperTaken::afterOtherModifiers},
                                     {"Cinnamon", SuperGrab::bareXInput, port::SuperTaken::first},
                                     {"a key binder", SuperGrab::bareCore, port::SuperTaken::first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            x11::X11Connection other(server().display().c_str(), log_);
            if (c.grab) {
                ASSERT_TRUE(grabSuper(other.xcb(), other.root(), super, *c.grab));
            }
            EXPECT_EQ(desktop().hotKeys().superTaken(), c.told);
        }
        // The probe kept none of its grabs: another client takes the key every way.
        ASSERT_TRUE(waitUntil([&] {
            x11::X11Connection after(server().display().c_str(), log_);
            return grabSuper(after.xcb(), after.root(), super, SuperGrab::everyState) &&
                   grabSuper(after.xcb(), after.root(), super, SuperGrab::bareXInput);
        }));
    }
}

// The app of another home on this display holds its chords: a refusal of one of them says it
// is another Quillbay's, while a chord a plain client holds stays the desktop's.
TEST_F(X11HotKeysTest, AChordAnotherQuillbayHoldsIsToldApartFromTheDesktops) {
    x11::X11Connection theirConnection(server().display().c_str(), log_);
    x11::X11Keyboard theirKeyboard(theirConnection);
    x11::X11Connection plain(server().display().c_str(), log_);
    auto keycode = keyboard_->keycode(keyJ);
    ASSERT_TRUE(keycode);
    ASSERT_EQ(xcb_request_check(plain.xcb(), xcb_grab_key_checked(plain.xcb(), 1, plain.root(), XCB_MOD_MASK_CONTROL,
                                                                 *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
              nullptr);
    port::HotKeyRef theirs, ours;
    {
        x11::X11HotKeys theirApp(theirConnection, theirKeyboard);
        ASSERT_EQ(theirApp.registerHotKey(keyK, ctrlOpt, 1, theirs), port::hotKeyOk);
        EXPECT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt, 1, ours), port::hotKeyHeldByQuillbayStatus);
        EXPECT_EQ(desktop().hotKeys().registerHotKey(keyJ, 0x1000, 2, ours), port::hotKeyExistsStatus);
        // Let go of there, the chord is ours.
        ASSERT_EQ(theirApp.unregisterHotKey(theirs), port::hotKeyOk);
        EXPECT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt, 1, ours), port::hotKeyOk);
        ASSERT_EQ(desktop().hotKeys().unregisterHotKey(ours), port::hotKeyOk);
        ASSERT_EQ(theirApp.registerHotKey(keyK, ctrlOpt, 1, theirs), port::hotKeyOk);
    }
    // Nor does an app that ended hold anything.
    EXPECT_TRUE(waitUntil([&] { return desktop().hotKeys().registerHotKey(keyK, ctrlOpt, 1, ours) == port::hotKeyOk; }));
    EXPECT_FALSE(log_.contains("BadAccess"));
}

TEST_F(X11HotKeysTest, KeysTheKeyboardLacksAreRefused) {
    port::HotKeyRef ref;
    EXPECT_EQ(desktop().hotKeys().registerHotKey(keyFn, 0x1000, 1, ref), x11::hotKeyUnmappedStatus);
    EXPECT_EQ(desktop().hotKeys().registerHotKey(0x7F, 0, 1, ref), x11::hotKeyUnmappedStatus);
}

// Any client on the display can send key events (XSendEvent) to the window our grabs are listed
// on, whose events the server hands to our connection, or to the root. None is a press: nothing
// fires, the forged time is never taken for the user's, and the real chord that follows is no
// repeat of a forged press.
TEST_F(X11HotKeysTest, KeyEventsAnotherClientSendsAreNoPresses) {
    port::HotKeyRef ref;
    ASSERT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt | 0x100, 9, ref), port::hotKeyOk);
    const xcb_keycode_t k = *keyboard_->keycode(keyK);
    const std::uint16_t state = *keyboard_->modifiers(ctrlOpt | 0x100);
    ForgedEvents forger(server().display());
    struct Target {
        const char* name;
        xcb_window_t window;
    };
    const std::vector<Target> targets = {{"the grab list's window", forger.grabListWindow()},
                                         {"the root window", forger.root()}};
    ASSERT_NE(targets[0].window, static_cast<xcb_window_t>(XCB_NONE));
    constexpr xcb_timestamp_t forgedTime = 0x7FFFFFF0;
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        events_.clear();
        forger.key(target.window, true, k, state, forgedTime);
        forger.key(target.window, false, k, state, forgedTime + 1);
        forger.key(target.window, true, k, state, forgedTime + 2);  // left held
        forger.sync();
        // A round trip puts every event sent before it in our queue.
        std::free(xcb_get_input_focus_reply(connection().xcb(), xcb_get_input_focus(connection().xcb()), nullptr));
        desktop().dispatchPending();
        EXPECT_EQ(events_, std::vector<port::HotKeyEvent>{});
        chord({keyCtrl, keyOpt, keyCmd}, keyK);
        ASSERT_TRUE(waitUntil([&] { return events_.size() >= 2; }));
        EXPECT_EQ(events_, (std::vector<port::HotKeyEvent>{{9, false}, {9, true}}));
        EXPECT_LT(connection().userTime(), forgedTime);
    }
}

// A burst of keyboard changes another client forges is no change: the keymap is not read for
// it. A real change (Super moved from Mod4 to Mod3, as xmodmap moves it, amid key symbols
// changed fifty times over) is read once per burst, and the chord with Super is grabbed under
// its new bit.
TEST_F(X11HotKeysTest, AKeyboardChangeIsReadOncePerBurstAndAForgedOneNever) {
    port::HotKeyRef ref;
    ASSERT_EQ(desktop().hotKeys().registerHotKey(keyK, ctrlOpt | 0x100, 4, ref), port::hotKeyOk);
    const auto keymapReads = [&] {
        const auto lines = log_.lines();
        return std::count(lines.begin(), lines.end(), "X11: keyboard changed: keymap read again for the hot keys");
    };
    // Typed once first: keys from a device the server did not hear from last (the test's XTEST
    // one) bring it to tell of a new keyboard, a real notice with the same keymap.
    chord({keyCtrl, keyOpt, keyCmd}, keyK);
    ASSERT_TRUE(waitUntil([&] { return events_.size() >= 2; }));
    const auto readsBefore = keymapReads();
    ForgedEvents forger(server().display());
    forger.keyboardChanges(forger.grabListWindow(), 3000);
    forger.sync();
    std::free(xcb_get_input_focus_reply(connection().xcb(), xcb_get_input_focus(connection().xcb()), nullptr));
    desktop().dispatchPending();
    EXPECT_EQ(keymapReads(), readsBefore);
    events_.clear();
    chord({keyCtrl, keyOpt, keyCmd}, keyK);
    ASSERT_TRUE(waitUntil([&] { return events_.size() >= 2; }));
    EXPECT_EQ(events_, (std::vector<port::HotKeyEvent>{{4, false}, {4, true}}));

    ModifierMapGuard modifiers(typist_->xcb());
    ASSERT_TRUE(modifiers.read());
    const xcb_keycode_t spare = 200;  // a key no test types, its symbols changed and put back
    auto* symbols = xcb_get_keyboard_mapping_reply(typist_->xcb(), xcb_get_keyboard_mapping(typist_->xcb(), spare, 1), nullptr);
    ASSERT_TRUE(symbols);
    const std::uint8_t perKey = symbols->keysyms_per_keycode;
    const std::vector<xcb_keysym_t> before(xcb_get_keyboard_mapping_keysyms(symbols),
                                           xcb_get_keyboard_mapping_keysyms(symbols) + perKey);
    std::free(symbols);
    std::vector<xcb_keysym_t> other(perKey, 0xFFC9);  // F12
    for (int i = 0; i < 50; ++i) {
        xcb_change_keyboard_mapping(typist_->xcb(), 1, spare, perKey, (i % 2 ? before : other).data());
    }
    xcb_change_keyboard_mapping(typist_->xcb(), 1, spare, perKey, before.data());
    ASSERT_TRUE(modifiers.set(modifiers.moved(6, 5)));  // Mod4's keys to Mod3
    ASSERT_TRUE(waitUntil([&] { return keymapReads() > readsBefore; }));
    // Every notice of the burst is in our queue after a round trip.
    std::free(xcb_get_input_focus_reply(connection().xcb(), xcb_get_input_focus(connection().xcb()), nullptr));
    desktop().dispatchPending();
    EXPECT_LE(keymapReads(), readsBefore + 3);
    events_.clear();
    chord({keyCtrl, keyOpt, keyCmd}, keyK);
    ASSERT_TRUE(waitUntil([&] { return events_.size() >= 2; }));
    EXPECT_EQ(events_, (std::vector<port::HotKeyEvent>{{4, false}, {4, true}}));
}

}  // namespace
}  // namespace qb::x11test
