// Global hot keys as passive key grabs on the root window. Each registration grabs its key
// with the mask combined with every lock state (CapsLock, NumLock, ScrollLock), so a lit lock
// key never turns a chord off. Events reach the handler from dispatchPending(), pressed and
// released, once each for every physical press: the server's auto-repeat of a held chord
// (detectable, so it sends presses alone) reaches nobody. Only events the server made count:
// one another client sent is never a press, a release or a keyboard change.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/ports/HotKeyPort.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11QuillbayGrabs.h"

namespace qb::x11 {

// Answered for a key code or modifier this keyboard does not have.
inline constexpr int hotKeyUnmappedStatus = -50;

class X11HotKeys : public port::HotKeyPort {
public:
    // Both must outlive this object.
    X11HotKeys(X11Connection& connection, X11Keyboard& keyboard);
    // Releases every grab.
    ~X11HotKeys() override;

    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    int installHandler(std::function<void(port::HotKeyEvent)> handler) override;
    // hotKeyExistsStatus when another client holds the chord (BadAccess) or it is already
    // registered here, hotKeyHeldByQuillbayStatus when that client is another Quillbay's hot
    // keys (X11QuillbayGrabs); hotKeyUnmappedStatus when the keyboard lacks the key or a modifier.
    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifierMask, std::uint32_t id,
                       port::HotKeyRef& out) override;
    int unregisterHotKey(port::HotKeyRef ref) override;
    // Asks the X server for the left Super key with Ctrl and Alt down, then bare, through core
    // and XInput 2 grabs: a probe grab refused as taken means another client holds it (ours
    // are released at once).
    port::SuperTaken superTaken() override;

private:
    struct Registration {
        std::uint64_t ref = 0;
        std::uint32_t keyCode = 0;
        std::uint32_t mask = 0;
        std::uint32_t id = 0;
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
        bool grabbed = true;  // false once a keyboard change lost it to another program
    };
    // Grabs every lock variant; on any refusal releases what it took and returns false.
    bool grab(xcb_keycode_t keycode, std::uint16_t modifiers);
    void ungrab(xcb_keycode_t keycode, std::uint16_t modifiers);
    void ungrab(xcb_keycode_t keycode, std::uint16_t modifiers, const std::vector<std::uint16_t>& lockVariants);
    // Whether another client holds the bare key through an XInput 2 passive grab, which never
    // clashes with a core one.
    bool heldThroughXInput(xcb_keycode_t keycode);
    void onEvent(const xcb_generic_event_t& event);
    // After a keyboard change, once per burst of them: reads the keymap again and grabs the
    // new keycodes. Does nothing while no change came.
    void refreshKeymap();
    // Lists the registrations' grabs for the other Quillbays on this X server.
    void publish();

    X11Connection& connection_;
    X11Keyboard& keyboard_;
    X11QuillbayGrabs grabs_;
    std::function<void(port::HotKeyEvent)> handler_;
    std::vector<Registration> registrations_;
    std::map<xcb_keycode_t, std::uint32_t> held_;  // keycode → id of the chord it pressed
    std::uint64_t nextRef_ = 1;
    bool keymapStale_ = false;  // a keyboard change came that refreshKeymap() has not read
    int listener_ = 0;
    int drained_ = 0;
};

}  // namespace qb::x11
