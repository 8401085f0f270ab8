// One key tap on its own X connection; made by X11KeyTapPort, pumped through it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/ports/KeyTapPort.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Keyboard.h"

struct xkb_state;

namespace qb::x11 {

class X11KeyTapPort;

class X11EventTap : public port::EventTap {
public:
    // Throws QuillbayError (unavailable) when the connection or XInput 2 fails.
    X11EventTap(X11KeyTapPort& port, X11Connection& main, const char* displayName, port::TapCallback callback);
    ~X11EventTap() override;

    X11EventTap(const X11EventTap&) = delete;
    X11EventTap& operator=(const X11EventTap&) = delete;

    void enable(bool on) override;
    bool isEnabled() const override { return enabled_; }
    // Grabs the interest's keys (the leader; its chords while armed; the bare keys) with no
    // modifier or Shift, in every lock state, and lets go of the rest (a swallowed key once it
    // is released).
    void setInterest(const port::TapInterest& interest) override;

    X11Connection& connection() { return *connection_; }

private:
    void onEvent(const xcb_generic_event_t& event);
    void handle(const xcb_generic_event_t& event);
    // A server time in seconds, carried on past the 32-bit wrap.
    double seconds(xcb_timestamp_t time);
    // After a keyboard change, once per burst of them: reads the keymap and the keyboard's
    // state again and grabs the interest's new keycodes. Does nothing while no change came.
    void refreshKeymap();
    void onRaw(xcb_keycode_t keycode, bool press, bool repeat, xcb_timestamp_t time);
    void onGrabbedPress(const xcb_key_press_event_t& key);
    // Puts the lock bits `bits` back to `locked` (a lock key swallowed as a key of ours).
    void restoreLocks(std::uint16_t bits, std::uint16_t locked);
    void applyGrabs();
    void ungrabAll();
    // With the lock variants the grabs were made with.
    void ungrabAll(const std::vector<std::uint16_t>& lockVariants);
    std::uint64_t flags(std::uint16_t coreState) const;
    std::uint16_t currentCoreState() const;
    // Whether a press of this key in this state activates one of our grabs.
    bool grabFires(xcb_keycode_t keycode, std::uint16_t coreState) const;

    X11KeyTapPort& port_;
    X11Connection& main_;
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
    xkb_state* state_ = nullptr;
    std::uint8_t xinputOpcode_ = 0;
    port::TapCallback callback_;
    port::TapInterest interest_;
    bool enabled_ = false;
    std::set<xcb_keycode_t> grabbed_;
    // Keys down now whose press was decided, and whether it was swallowed: the server repeats a
    // held key as further presses (through the grab again, for a grabbed key), and each is
    // dealt with as its first press was, without asking the callback again.
    std::map<xcb_keycode_t, bool> pressed_;
    // A swallowed press of a lock key: the server toggled its lock all the same, so the state
    // from before the press is put back once the key is released.
    struct LockRestore {
        xcb_keycode_t keycode = 0;
        std::uint16_t bits = 0;
        std::uint16_t locked = 0;
    };
    std::optional<LockRestore> lockRestore_;
    bool keymapStale_ = false;  // a keyboard change came that refreshKeymap() has not read
    int handling_ = 0;          // events of ours being handled now (a callback may set the interest)
    std::uint64_t serverTime_ = 0;  // the latest server time seen, in milliseconds, unwrapped
    int listener_ = 0;
    int drained_ = 0;
};

}  // namespace qb::x11
