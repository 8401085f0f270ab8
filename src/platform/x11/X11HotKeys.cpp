// A release is matched by keycode alone: the user may let go of the modifiers first, and the
// release then carries a state no registration has. The same record tells repeats.
#include "platform/x11/X11HotKeys.h"

#include <algorithm>
#include <utility>

// xcb/xkb.h names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xinput.h>

#include "platform/x11/X11ErrorTrap.h"

namespace qb::x11 {

namespace {
constexpr std::uint16_t coreModifierBits = 0xFF;  // drops XKB group and button bits
}

X11HotKeys::X11HotKeys(X11Connection& connection, X11Keyboard& keyboard)
    : connection_(connection), keyboard_(keyboard), grabs_(connection) {
    X11ErrorTrap trap(connection_.xcb(), connection_.log(), "enable detectable auto-repeat");
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    trap.reply(xcb_xkb_per_client_flags_reply,
               xcb_xkb_per_client_flags(connection_.xcb(), XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0));
    keyboard_.watchChanges();
    listener_ = connection_.addListener([this](const xcb_generic_event_t& event) { onEvent(event); });
    drained_ = connection_.addDrainedListener([this] { refreshKeymap(); });
}

X11HotKeys::~X11HotKeys() {
    connection_.removeListener(drained_);
    connection_.removeListener(listener_);
    for (const Registration& r : registrations_) ungrab(r.keycode, r.modifiers);
    connection_.flush();
}

int X11HotKeys::installHandler(std::function<void(port::HotKeyEvent)> handler) {
    handler_ = std::move(handler);
    return port::hotKeyOk;
}

bool X11HotKeys::grab(xcb_keycode_t keycode, std::uint16_t modifiers) {
    X11ErrorTrap trap(connection_.xcb(), connection_.log(), "grab hot key");
    trap.expect(XCB_ACCESS);  // refused chords are reported by the caller's status
    std::vector<xcb_void_cookie_t> cookies;
    std::vector<std::uint16_t> variants = keyboard_.lockCombinations();
    for (std::uint16_t locks : variants) {
        cookies.push_back(xcb_grab_key_checked(connection_.xcb(), 0, connection_.root(),
                                               static_cast<std::uint16_t>(modifiers | locks), keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool ok = true;
    for (xcb_void_cookie_t cookie : cookies) ok = trap.check(cookie) && ok;
    if (!ok) ungrab(keycode, modifiers);
    return ok;
}

void X11HotKeys::ungrab(xcb_keycode_t keycode, std::uint16_t modifiers) {
    ungrab(keycode, modifiers, keyboard_.lockCombinations());
}

void X11HotKeys::ungrab(xcb_keycode_t keycode, std::uint16_t modifiers, const std::vector<std::uint16_t>& lockVariants) {
    // Ungrabbing a variant another client holds is harmless: X only releases our own grabs.
    for (std::uint16_t locks : lockVariants) {
        xcb_ungrab_key(connection_.xcb(), keycode, connection_.root(), static_cast<std::uint16_t>(modifiers | locks));
    }
    connection_.flush();
}

int X11HotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifierMask, std::uint32_t id,
                               port::HotKeyRef& out) {
    out = {};
    auto keycode = keyboard_.keycode(keyCode);
    auto modifiers = keyboard_.modifiers(modifierMask);
    if (!keycode || !modifiers) return hotKeyUnmappedStatus;
    for (const Registration& r : registrations_) {
        if (r.keycode == *keycode && r.modifiers == *modifiers) return port::hotKeyExistsStatus;
    }
    if (!grab(*keycode, *modifiers)) {
        return grabs_.heldByAnother({*keycode, *modifiers}) ? port::hotKeyHeldByQuillbayStatus
                                                            : port::hotKeyExistsStatus;
    }
    Registration registration{nextRef_++, keyCode, modifierMask, id, *keycode, *modifiers};
    registrations_.push_back(registration);
    publish();
    out = {registration.ref};
    return port::hotKeyOk;
}

int X11HotKeys::unregisterHotKey(port::HotKeyRef ref) {
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [&](const Registration& r) { return ref.value != 0 && r.ref == ref.value; });
    if (it == registrations_.end()) return port::hotKeyInvalidStatus;
    ungrab(it->keycode, it->modifiers);
    registrations_.erase(it);
    publish();
    return port::hotKeyOk;
}

port::SuperTaken X11HotKeys::superTaken() {
    constexpr std::uint32_t leftSuper = 0x37;                // the left command key's position
    constexpr std::uint32_t controlAndAlt = 0x1000 | 0x800;  // ctrl and opt
    const auto keycode = keyboard_.keycode(leftSuper);
    const auto modifiers = keyboard_.modifiers(controlAndAlt);
    if (!keycode || !modifiers) return port::SuperTaken::none;
    // A manager that takes Super with Ctrl and Alt down (IceWM takes it in every state) tells a
    // chord from Super alone by what follows, and lets a leading Super go to its chord.
    if (!grab(*keycode, *modifiers)) return port::SuperTaken::afterOtherModifiers;
    ungrab(*keycode, *modifiers);
    // One that takes only the bare key (Cinnamon's menu, through XInput) has the keyboard from
    // Super's press on, and passes the chord's key to the focused window, never to our grab.
    if (!grab(*keycode, 0)) return port::SuperTaken::first;
    ungrab(*keycode, 0);
    return heldThroughXInput(*keycode) ? port::SuperTaken::first : port::SuperTaken::none;
}

bool X11HotKeys::heldThroughXInput(xcb_keycode_t keycode) {
    xcb_connection_t* x = connection_.xcb();
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(x, &xcb_input_id);
    if (!xinput || !xinput->present) return false;
    X11ErrorTrap trap(x, connection_.log(), "probe the Super key");
    auto version = trap.reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(x, 2, 2));
    if (!version || version->major_version < 2) return false;
    const std::uint32_t mask = XCB_INPUT_XI_EVENT_MASK_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_KEY_RELEASE;
    const std::uint32_t bare = 0;
    auto reply = trap.reply(xcb_input_xi_passive_grab_device_reply,
                            xcb_input_xi_passive_grab_device(x, XCB_CURRENT_TIME, connection_.root(), XCB_CURSOR_NONE,
                                                             keycode, XCB_INPUT_DEVICE_ALL_MASTER, 1, 1,
                                                             XCB_INPUT_GRAB_TYPE_KEYCODE, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                                             XCB_INPUT_GRAB_MODE_22_ASYNC, 0, &mask, &bare));
    if (!reply) return false;
    // The reply lists the modifier states it could not grab.
    const bool refused = xcb_input_xi_passive_grab_device_modifiers_length(reply.get()) > 0;
    if (!refused) {
        xcb_input_xi_passive_ungrab_device(x, connection_.root(), keycode, XCB_INPUT_DEVICE_ALL_MASTER, 1,
                                           XCB_INPUT_GRAB_TYPE_KEYCODE, &bare);
        connection_.flush();
    }
    return refused;
}

void X11HotKeys::onEvent(const xcb_generic_event_t& event) {
    // A forged press would act, hold its key as down (so the real press that follows reads as
    // a repeat) and lend its time to our focus requests.
    if (X11Connection::sentByClient(event)) return;
    if (keyboard_.isChange(event)) {
        keymapStale_ = true;
        return;
    }
    const std::uint8_t type = event.response_type;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (key.event != connection_.root()) return;
    // A change that came before the key is in force for it.
    refreshKeymap();
    connection_.noteUserTime(key.time);
    if (type == XCB_KEY_RELEASE) {
        auto held = held_.find(key.detail);
        if (held == held_.end()) return;
        std::uint32_t id = held->second;
        held_.erase(held);
        if (handler_) handler_({id, true});
        return;
    }
    // With detectable auto-repeat a held key sends presses and no releases: a press of a key
    // whose chord is down is the server repeating it, and one physical press acts once.
    if (held_.count(key.detail)) return;
    const auto state = static_cast<std::uint16_t>(key.state & coreModifierBits & ~keyboard_.lockMask());
    for (const Registration& r : registrations_) {
        if (r.keycode != key.detail || r.modifiers != state) continue;
        held_[key.detail] = r.id;
        if (handler_) handler_({r.id, false});
        return;
    }
}

void X11HotKeys::refreshKeymap() {
    if (!std::exchange(keymapStale_, false)) return;
    const std::vector<std::uint16_t> lockVariants = keyboard_.lockCombinations();
    const bool changed = keyboard_.reload();
    connection_.log().trace("X11", "keyboard changed: keymap read again for the hot keys");
    // A key held now keeps its keycode until it is let go, so held_ stays: its release still
    // names the chord it pressed.
    if (!changed) return;
    for (Registration& r : registrations_) {
        ungrab(r.keycode, r.modifiers, lockVariants);
        r.grabbed = false;
        auto keycode = keyboard_.keycode(r.keyCode);
        auto modifiers = keyboard_.modifiers(r.mask);
        if (!keycode || !modifiers) continue;
        r.keycode = *keycode;
        r.modifiers = *modifiers;
        r.grabbed = grab(r.keycode, r.modifiers);
        if (!r.grabbed) {
            connection_.log().log("X11", "hot key lost after a keyboard change: another program holds it");
        }
    }
    publish();
}

void X11HotKeys::publish() {
    std::vector<X11QuillbayGrabs::Grab> grabs;
    for (const Registration& r : registrations_) {
        if (r.grabbed) grabs.push_back({r.keycode, r.modifiers});
    }
    grabs_.publish(grabs);
}

}  // namespace qb::x11
