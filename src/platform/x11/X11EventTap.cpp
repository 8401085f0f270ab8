// Raw events and grabbed presses arrive on the same connection, the raw one first. A press
// that will also come through a grab is only tracked from its raw event, so the callback
// hears each key once and decides only where its answer can be carried out.
#include "platform/x11/X11EventTap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <xcb/xinput.h>
// The XKB header names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon.h>

#include "core/base/QuillbayError.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyTapPort.h"

namespace qb::x11 {

namespace {

constexpr std::uint16_t coreModifierBits = 0xFF;
// The grabs' modifier states besides the lock variants: bare, and with Shift. A key held with
// Control, Alt or Super is another program's chord and never ours to take.
constexpr std::array<std::uint16_t, 2> grabStates = {0, XCB_MOD_MASK_SHIFT};
// Reported for keys that have no product key code (the engine reads them as "some other key").
constexpr std::uint32_t unknownKeyCode = 0xFFFF;

}  // namespace

X11EventTap::X11EventTap(X11KeyTapPort& port, X11Connection& main, const char* displayName, port::TapCallback callback)
    : port_(port), main_(main), callback_(std::move(callback)) {
    connection_ = std::make_unique<X11Connection>(displayName, main.log());
    keyboard_ = std::make_unique<X11Keyboard>(*connection_);
    state_ = keyboard_->newState();
    xcb_connection_t* x = connection_->xcb();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(x, &xcb_input_id);
    if (!xinput || !xinput->present) throw QuillbayError::unavailable("The X server has no XInput extension.");
    xinputOpcode_ = xinput->major_opcode;
    X11ErrorTrap trap(x, connection_->log(), "select raw key events");
    auto version = trap.reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(x, 2, 2));
    if (!version || version->major_version < 2) throw QuillbayError::unavailable("The X server has no XInput 2.");
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection{};
    selection.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    selection.head.mask_len = 1;
    selection.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (!trap.check(xcb_input_xi_select_events_checked(x, connection_->root(), 1, &selection.head))) {
        throw QuillbayError::unavailable("Cannot watch the keyboard.");
    }
    keyboard_->watchChanges();
    listener_ = connection_->addListener([this](const xcb_generic_event_t& event) { onEvent(event); });
    drained_ = connection_->addDrainedListener([this] { refreshKeymap(); });
}

X11EventTap::~X11EventTap() {
    connection_->removeListener(drained_);
    connection_->removeListener(listener_);
    ungrabAll();
    if (state_) xkb_state_unref(state_);
    port_.forget(this);
}

void X11EventTap::enable(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) {
        applyGrabs();
    } else {
        ungrabAll();
    }
}

void X11EventTap::setInterest(const port::TapInterest& interest) {
    interest_ = interest;
    if (!enabled_) return;
    // Keys already on their way came under the grabs in force: handled first, one the grabs
    // took still comes as grabbed (a key typed in the leader's window, say, which the main
    // loop got to only after the window closed). Inside our own event handling they are
    // handled next anyway.
    if (handling_ == 0) connection_->dispatchPending();
    applyGrabs();
}

void X11EventTap::applyGrabs() {
    std::set<xcb_keycode_t> wanted;
    auto want = [&](std::uint32_t code) {
        if (auto keycode = keyboard_->keycode(code)) wanted.insert(*keycode);
    };
    if (interest_.leaderKeyCode) want(*interest_.leaderKeyCode);
    if (interest_.leaderArmed) {
        for (std::uint32_t code : interest_.leaderChordKeyCodes) want(code);
    }
    for (std::uint32_t code : interest_.bareKeyCodes) want(code);
    // A swallowed key stays grabbed until it is let go, so its repeats are swallowed with it
    // even when it turned the interest off (the arrange layer's exit key, a leader chord).
    for (const auto& [keycode, swallowed] : pressed_) {
        if (swallowed && grabbed_.count(keycode)) wanted.insert(keycode);
    }

    xcb_connection_t* x = connection_->xcb();
    X11ErrorTrap trap(x, connection_->log(), "grab tap keys");
    const std::vector<std::uint16_t> locks = keyboard_->lockCombinations();
    for (xcb_keycode_t keycode : grabbed_) {
        if (wanted.count(keycode)) continue;
        for (std::uint16_t state : grabStates) {
            for (std::uint16_t lock : locks) xcb_ungrab_key(x, keycode, connection_->root(), state | lock);
        }
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t keycode : wanted) {
        if (grabbed_.count(keycode)) continue;
        for (std::uint16_t state : grabStates) {
            for (std::uint16_t lock : locks) {
                cookies.push_back(xcb_grab_key_checked(x, 1, connection_->root(), state | lock, keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
            }
        }
    }
    // A combination another program holds stays with it; the key is then only observed.
    for (xcb_void_cookie_t cookie : cookies) trap.check(cookie);
    grabbed_ = std::move(wanted);
    connection_->flush();
}

void X11EventTap::ungrabAll() { ungrabAll(keyboard_->lockCombinations()); }

void X11EventTap::ungrabAll(const std::vector<std::uint16_t>& lockVariants) {
    xcb_connection_t* x = connection_->xcb();
    for (xcb_keycode_t keycode : grabbed_) {
        for (std::uint16_t state : grabStates) {
            for (std::uint16_t lock : lockVariants) {
                xcb_ungrab_key(x, keycode, connection_->root(), state | lock);
            }
        }
    }
    grabbed_.clear();
    connection_->flush();
}

std::uint64_t X11EventTap::flags(std::uint16_t coreState) const {
    // Shift and the locks leave a key bare; every other modifier makes it a chord of some
    // other program. Alt, AltGr (ISO_Level3_Shift) and any modifier without a name of ours
    // count as opt, the engine's modifier for a keyboard's third level.
    const auto state = static_cast<std::uint16_t>(coreState & coreModifierBits & ~keyboard_->lockMask());
    const std::uint16_t super = keyboard_->superMask();
    std::uint64_t out = 0;
    if (state & XCB_MOD_MASK_SHIFT) out |= port::tapFlagShift;
    if (state & XCB_MOD_MASK_CONTROL) out |= port::tapFlagControl;
    if (super && (state & super)) out |= port::tapFlagCommand;
    if (state & ~(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | super)) out |= port::tapFlagOption;
    return out;
}

std::uint16_t X11EventTap::currentCoreState() const {
    if (!state_) return 0;
    // In keymaps read from an X server the eight real modifiers hold indices 0..7 in core order.
    return static_cast<std::uint16_t>(xkb_state_serialize_mods(state_, XKB_STATE_MODS_EFFECTIVE) & coreModifierBits);
}

bool X11EventTap::grabFires(xcb_keycode_t keycode, std::uint16_t coreState) const {
    if (!grabbed_.count(keycode)) return false;
    const auto state = static_cast<std::uint16_t>(coreState & ~keyboard_->lockMask());
    for (std::uint16_t grab : grabStates) {
        if (state == grab) return true;
    }
    return false;
}

double X11EventTap::seconds(xcb_timestamp_t time) {
    // The server counts milliseconds in 32 bits, which wrap every 49.7 days.
    constexpr std::uint64_t wrap = std::uint64_t{1} << 32;
    const auto last = static_cast<std::uint32_t>(serverTime_);
    std::uint64_t epoch = serverTime_ - last;
    if (time < last && last - time > wrap / 2) epoch += wrap;
    serverTime_ = std::max(serverTime_, epoch + time);
    return static_cast<double>(epoch + time) / 1000.0;
}

void X11EventTap::onEvent(const xcb_generic_event_t& event) {
    ++handling_;
    handle(event);
    --handling_;
}

void X11EventTap::handle(const xcb_generic_event_t& event) {
    // Only what the server made counts: another client can send any event but a raw one.
    if (X11Connection::sentByClient(event)) return;
    if (keyboard_->isChange(event)) {
        keymapStale_ = true;
        return;
    }
    if (event.response_type == XCB_GE_GENERIC) {
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (generic.extension != xinputOpcode_) return;
        if (generic.event_type != XCB_INPUT_RAW_KEY_PRESS && generic.event_type != XCB_INPUT_RAW_KEY_RELEASE) return;
        refreshKeymap();
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        onRaw(static_cast<xcb_keycode_t>(raw.detail), generic.event_type == XCB_INPUT_RAW_KEY_PRESS,
              (raw.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) != 0, raw.time);
        return;
    }
    if (event.response_type == XCB_KEY_PRESS) {
        refreshKeymap();
        onGrabbedPress(reinterpret_cast<const xcb_key_press_event_t&>(event));
    }
}

void X11EventTap::refreshKeymap() {
    if (!std::exchange(keymapStale_, false)) return;
    const std::vector<std::uint16_t> lockVariants = keyboard_->lockCombinations();
    const bool changed = keyboard_->reload();
    connection_->log().trace("X11", "keyboard changed: keymap read again for the key tap");
    // The same keymap again (keys from another device): the grabs and the tracked state hold.
    if (!changed) return;
    ungrabAll(lockVariants);
    if (state_) xkb_state_unref(state_);
    state_ = keyboard_->newState();
    if (enabled_) applyGrabs();
}

void X11EventTap::onRaw(xcb_keycode_t keycode, bool press, bool repeat, xcb_timestamp_t time) {
    main_.noteUserTime(time);
    const std::uint16_t before = currentCoreState();
    if (state_ && !repeat) xkb_state_update_key(state_, keycode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
    if (!press) {
        const auto held = pressed_.find(keycode);
        const bool swallowed = held != pressed_.end() && held->second;
        if (held != pressed_.end()) pressed_.erase(held);
        // Its grab may have been kept only for its repeats.
        if (swallowed && enabled_) applyGrabs();
    }
    if (!press && lockRestore_ && lockRestore_->keycode == keycode) {
        const LockRestore restore = *lockRestore_;
        lockRestore_.reset();
        restoreLocks(restore.bits, restore.locked);
    }
    // A press that comes through a grab is decided when the grabbed press arrives.
    const bool grabbed = press && grabFires(keycode, before);
    // A press of a key already down is the server repeating it: one physical press acts once.
    if (press && !grabbed && !pressed_.emplace(keycode, false).second) return;
    if (!enabled_ || !callback_ || grabbed) return;
    const bool modifier = keyboard_->isModifierKey(keycode);
    // A modifier's release is a flags change too, so a modifier used as the leader arms again
    // when it is let go.
    if (!press && !modifier) return;
    port::TapEvent tapEvent;
    tapEvent.keyCode = keyboard_->keyCode(keycode).value_or(unknownKeyCode);
    tapEvent.time = seconds(time);
    // Only observed: the key has already gone to the focused client.
    tapEvent.observedOnly = true;
    if (modifier) {
        tapEvent.flags = flags(currentCoreState());
        callback_(port::TapEventType::flagsChanged, tapEvent);
        return;
    }
    tapEvent.flags = flags(before);
    if (state_) {
        std::array<char, 64> text{};
        xkb_state_key_get_utf8(state_, keycode, text.data(), text.size());
        tapEvent.characters = text.data();
    }
    callback_(port::TapEventType::keyDown, tapEvent);
}

void X11EventTap::restoreLocks(std::uint16_t bits, std::uint16_t locked) {
    xcb_connection_t* x = connection_->xcb();
    X11ErrorTrap trap(x, connection_->log(), "restore lock state");
    trap.check(xcb_xkb_latch_lock_state_checked(x, XCB_XKB_ID_USE_CORE_KBD, static_cast<std::uint8_t>(bits),
                                                static_cast<std::uint8_t>(locked & bits), 0, 0, 0, 0, 0));
    // The tracked state follows the server's again (it saw the lock flip).
    if (state_) xkb_state_unref(state_);
    state_ = keyboard_->newState();
}

void X11EventTap::onGrabbedPress(const xcb_key_press_event_t& key) {
    main_.noteUserTime(key.time);
    xcb_connection_t* x = connection_->xcb();
    const auto earlier = pressed_.find(key.detail);
    if (earlier != pressed_.end()) {
        // The server repeating a key that is down: one physical press acts once.
        if (earlier->second) {
            xcb_ungrab_keyboard(x, key.time);
        } else {
            xcb_allow_events(x, XCB_ALLOW_REPLAY_KEYBOARD, key.time);
        }
        connection_->flush();
        return;
    }
    bool swallow = false;
    if (enabled_ && callback_) {
        const bool modifier = keyboard_->isModifierKey(key.detail);
        port::TapEvent tapEvent;
        tapEvent.keyCode = keyboard_->keyCode(key.detail).value_or(unknownKeyCode);
        tapEvent.time = seconds(key.time);
        tapEvent.flags = flags(key.state & coreModifierBits);
        if (modifier) {
            tapEvent.flags = flags(currentCoreState());
        } else if (state_) {
            std::array<char, 64> text{};
            xkb_state_key_get_utf8(state_, key.detail, text.data(), text.size());
            tapEvent.characters = text.data();
        }
        swallow = callback_(modifier ? port::TapEventType::flagsChanged : port::TapEventType::keyDown, tapEvent);
    }
    pressed_[key.detail] = swallow;
    if (swallow) {
        // The server has toggled a lock key's lock before handing us the press: its release
        // puts the lock back as it was (the event's state is the one before the press).
        if (const std::uint16_t bits = keyboard_->lockBits(key.detail)) {
            lockRestore_ = LockRestore{key.detail, bits, static_cast<std::uint16_t>(key.state & bits)};
        }
        // Ending the grab thaws the keyboard too, and keys queued behind this one go to the
        // focused client. Thawing first (AsyncKeyboard) would hand them to us while the grab
        // still holds, and a key typed while this one is down would be lost.
        xcb_ungrab_keyboard(x, key.time);
    } else {
        xcb_allow_events(x, XCB_ALLOW_REPLAY_KEYBOARD, key.time);
    }
    connection_->flush();
}

}  // namespace qb::x11
