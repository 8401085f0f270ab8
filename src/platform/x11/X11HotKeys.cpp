// A release is matched by keycode alone: the user may let go of the modifiers first, and the
// release then carries a state no registration has.
#include "platform/x11/X11HotKeys.h"

#include <algorithm>

// xcb/xkb.h names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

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
    listener_ = connection_.addListener([this](const xcb_generic_event_t& event) { onEvent(event); });
}

X11HotKeys::~X11HotKeys() {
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
    // Ungrabbing a variant another client holds is harmless: X only releases our own grabs.
    for (std::uint16_t locks : keyboard_.lockCombinations()) {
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

bool X11HotKeys::superHeldAfterOtherModifiers() {
    constexpr std::uint32_t leftSuper = 0x37;                // the left command key's position
    constexpr std::uint32_t controlAndAlt = 0x1000 | 0x800;  // ctrl and opt
    const auto keycode = keyboard_.keycode(leftSuper);
    const auto modifiers = keyboard_.modifiers(controlAndAlt);
    if (!keycode || !modifiers) return false;
    if (!grab(*keycode, *modifiers)) return true;
    ungrab(*keycode, *modifiers);
    return false;
}

void X11HotKeys::onEvent(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7F;
    if (type == XCB_MAPPING_NOTIFY) {
        regrabAll();
        return;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return;
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (key.event != connection_.root()) return;
    connection_.noteUserTime(key.time);
    if (type == XCB_KEY_RELEASE) {
        auto held = held_.find(key.detail);
        if (held == held_.end()) return;
        std::uint32_t id = held->second;
        held_.erase(held);
        if (handler_) handler_({id, true});
        return;
    }
    const auto state = static_cast<std::uint16_t>(key.state & coreModifierBits & ~keyboard_.lockMask());
    for (const Registration& r : registrations_) {
        if (r.keycode != key.detail || r.modifiers != state) continue;
        held_[key.detail] = r.id;
        if (handler_) handler_({r.id, false});
        return;
    }
}

void X11HotKeys::regrabAll() {
    for (const Registration& r : registrations_) ungrab(r.keycode, r.modifiers);
    keyboard_.reload();
    held_.clear();
    for (Registration& r : registrations_) {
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
