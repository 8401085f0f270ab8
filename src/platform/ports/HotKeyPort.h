// System-wide hot keys: registrations of (key code, modifier mask) under a caller's id, and
// one handler told of every press and release.
#pragma once

#include <cstdint>
#include <functional>

namespace qb::port {

// Statuses: 0 is success, anything else a refusal or failure, passed to the log as is.
inline constexpr int hotKeyOk = 0;
inline constexpr int hotKeyExistsStatus = -9878;     // the combination is held elsewhere
inline constexpr int hotKeyHeldByQuillbayStatus = -9877;  // held by another Quillbay on this display
inline constexpr int hotKeyInvalidStatus = -9879;    // no registration under that reference
inline constexpr int hotKeyHandlerFailedStatus = -9874;

// Which press order of the Super key another program (a window manager that opens its menu on
// Super, say) takes for itself: chords with Super then arrive only in the other order.
enum class SuperTaken {
    none,
    afterOtherModifiers,  // Super pressed after Ctrl or Alt: press Super first (IceWM)
    first,                // Super pressed before Ctrl and Alt: press Super last (Cinnamon)
};

struct HotKeyEvent {
    std::uint32_t id = 0;
    bool released = false;
    friend bool operator==(const HotKeyEvent&, const HotKeyEvent&) = default;
};

// A registration as the backend knows it; 0 names none.
struct HotKeyRef {
    std::uint64_t value = 0;
    friend bool operator==(const HotKeyRef&, const HotKeyRef&) = default;
};

class HotKeyPort {
public:
    virtual ~HotKeyPort() = default;

    // Installs the one handler; it runs on the main thread. Returns a status; a failed
    // install leaves no handler and may be retried.
    virtual int installHandler(std::function<void(HotKeyEvent)> handler) = 0;

    // keyCode is the engine's virtual key code, modifierMask its modifier mask (the backend
    // maps both). A non-zero status means refused, and `out` is left as {0}.
    virtual int registerHotKey(std::uint32_t keyCode, std::uint32_t modifierMask, std::uint32_t id,
                               HotKeyRef& out) = 0;

    virtual int unregisterHotKey(HotKeyRef ref) = 0;

    // Which press order of Super another program takes for itself, if any. Main thread.
    virtual SuperTaken superTaken() = 0;
};

}  // namespace qb::port
