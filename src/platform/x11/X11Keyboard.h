// The keyboard as one connection sees it: the keymap (through xkbcommon), the product's key
// codes as X keycodes, and which modifier bits carry Alt, Super, NumLock and ScrollLock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "platform/x11/X11Connection.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace qb::x11 {

class X11Keyboard {
public:
    // Loads the keymap of the core keyboard. Throws QuillbayError (unavailable) when the
    // server lacks XKB.
    explicit X11Keyboard(X11Connection& connection);
    ~X11Keyboard();

    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // Reads keymap and modifier map again (after a mapping change); true when either differs
    // from the one read before. The server tells of a new keyboard each time keys come from
    // another device, most often with the same keymap.
    bool reload();

    // Asks the server for the keyboard's changes on this connection: a new keymap (setxkbmap)
    // and changed key symbols or modifiers (xmodmap). An XKB client gets no core MappingNotify
    // for these unless it asks.
    void watchChanges();
    // Whether the event tells of such a change (or a core MappingNotify of the keyboard). One
    // another client sent is none: anyone may forge it.
    bool isChange(const xcb_generic_event_t& event) const;

    // The X keycode at the key code's physical position; nullopt when the keyboard has none.
    std::optional<xcb_keycode_t> keycode(std::uint32_t keyCode) const;
    // The product's key code of an X keycode; nullopt for keys it does not number.
    std::optional<std::uint32_t> keyCode(xcb_keycode_t keycode) const;

    // The X modifier bits of a product modifier mask (ctrl 0x1000 → Control, opt 0x800 →
    // Alt's modifier, shift 0x200 → Shift, cmd 0x100 → Super's modifier); nullopt when a
    // requested modifier has no bit on this keyboard.
    std::optional<std::uint16_t> modifiers(std::uint32_t productMask) const;

    // Every combination of Lock, NumLock's and ScrollLock's bits (2^n of them, 0 first): a
    // grab must be repeated for each so lock keys do not disable it.
    std::vector<std::uint16_t> lockCombinations() const;
    std::uint16_t lockMask() const;  // all of them together

    std::uint16_t altMask() const { return alt_; }
    std::uint16_t superMask() const { return super_; }

    // Whether the X keycode is bound to a modifier in the modifier map.
    bool isModifierKey(xcb_keycode_t keycode) const;
    // The lock bits (of lockMask()) the key is bound to; 0 for any other key.
    std::uint16_t lockBits(xcb_keycode_t keycode) const;

    // A keyboard state of this keymap as the server has it now (held modifiers, lit locks),
    // for tracking typed text; owned by the caller (xkb_state_unref). nullptr without a keymap.
    xkb_state* newState() const;

private:
    X11Connection& connection_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    std::int32_t device_ = -1;
    std::uint8_t xkbEvent_ = 0;  // the XKB extension's event code
    std::string keymapText_;     // the keymap last read, to tell a change
    std::vector<std::optional<xcb_keycode_t>> byCode_;     // index: product key code
    std::vector<std::optional<std::uint32_t>> byKeycode_;  // index: X keycode
    std::vector<xcb_keycode_t> modifierKeys_;
    std::vector<std::uint16_t> modifierBits_;  // index: X keycode
    std::uint16_t alt_ = 0, super_ = 0, numLock_ = 0, scrollLock_ = 0;
};

}  // namespace qb::x11
