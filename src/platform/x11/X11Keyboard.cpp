// The modifier bits are found in the core modifier map rather than assumed: Alt is Mod1 and
// Super Mod4 on most layouts, but NumLock and ScrollLock move between Mod2, Mod3 and Mod5.
#include "platform/x11/X11Keyboard.h"

#include <cstdlib>

// xcb/xkb.h names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "core/base/QuillbayError.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11KeyNames.h"

namespace qb::x11 {

// Reads the server's keymap and modifier map into lookup tables and answers from those tables how
// a product chord looks in X keycodes and modifier bits. The constructor sets up XKB first,
// because reload() needs both the extension and the context, and then fills the tables.
// watchChanges() makes the server report changes and isChange() recognises them, but neither reads
// anything: the tables stay as they were until the owner calls reload(). Keycodes and masks taken
// before a reload may then no longer hold.
X11Keyboard::X11Keyboard(X11Connection& connection) : connection_(connection) {
    if (!xkb_x11_setup_xkb_extension(connection_.xcb(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEvent_, nullptr)) {
        throw QuillbayError::unavailable("The X server has no keyboard extension.");
    }
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_) throw QuillbayError::unavailable("Cannot read the keyboard layout.");
    reload();
}

X11Keyboard::~X11Keyboard() {
    if (keymap_) xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

// Rebuilds the tables from scratch. If no new keymap can be read, the old one stays in use; if the
// modifier map cannot be read, all modifier bits stay 0, so modifiers() refuses Alt and Super. The
// first call returns true, as the empty bit table before it differs from 256 entries.
bool X11Keyboard::reload() {
    const std::vector<std::uint16_t> bitsBefore = modifierBits_;
    device_ = xkb_x11_get_core_keyboard_device_id(connection_.xcb());
    xkb_keymap* fresh = device_ < 0 ? nullptr
                                    : xkb_x11_keymap_new_from_device(context_, connection_.xcb(), device_,
                                                                     XKB_KEYMAP_COMPILE_NO_FLAGS);
    bool changed = false;
    if (fresh) {
        // Keymaps are compared by their text form, as a new object comes back even when nothing
        // changed. The caller owns this string, and free() accepts null.
        char* text = xkb_keymap_get_as_string(fresh, XKB_KEYMAP_FORMAT_TEXT_V1);
        const std::string freshText = text ? text : "";
        std::free(text);
        changed = freshText != keymapText_;
        keymapText_ = freshText;
        if (keymap_) xkb_keymap_unref(keymap_);
        keymap_ = fresh;
    }
    byCode_.assign(X11KeyNames::highestKeyCode() + 1, std::nullopt);
    byKeycode_.assign(256, std::nullopt);
    if (keymap_) {
        for (std::uint32_t code = 0; code <= X11KeyNames::highestKeyCode(); ++code) {
            auto name = X11KeyNames::xkbName(code);
            if (!name) continue;
            // The copy into a string supplies the terminating zero that a string_view does not
            // promise.
            xkb_keycode_t keycode = xkb_keymap_key_by_name(keymap_, std::string(*name).c_str());
            // Core X keycodes are 8 bits wide, so a higher XKB keycode could not be grabbed and
            // would overrun byKeycode_.
            if (keycode == XKB_KEYCODE_INVALID || keycode > 255) continue;
            byCode_[code] = static_cast<xcb_keycode_t>(keycode);
            // When two product codes land on one keycode, the lower code keeps the reverse entry.
            if (!byKeycode_[keycode]) byKeycode_[keycode] = code;
        }
    }

    // Cleared first, so that a modifier the new map lacks does not keep its old bit.
    alt_ = super_ = numLock_ = scrollLock_ = 0;
    modifierKeys_.clear();
    modifierBits_.assign(256, 0);
    X11ErrorTrap trap(connection_.xcb(), connection_.log(), "read modifier map");
    auto map = trap.reply(xcb_get_modifier_mapping_reply, xcb_get_modifier_mapping(connection_.xcb()));
    if (!map || !keymap_) return changed || modifierBits_ != bitsBefore;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            // The map is eight rows of perModifier slots, unused ones holding 0. With 4 slots per
            // row, Mod1 (row 3) starts at keys[12] and has bit 1 << 3 = 8.
            xcb_keycode_t keycode = keys[modifier * perModifier + i];
            if (keycode == 0) continue;
            modifierKeys_.push_back(keycode);
            const auto bit = static_cast<std::uint16_t>(1u << modifier);
            // Or-ed in, since one key may stand in several rows.
            modifierBits_[keycode] |= bit;
            if (modifier < 3) continue;  // Shift, Lock and Control are fixed
            const xkb_keysym_t* syms = nullptr;
            // Looks at the first layout's unshifted level only. The symbols belong to the keymap
            // and are not freed.
            int count = xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, 0, &syms);
            for (int s = 0; s < count; ++s) {
                switch (syms[s]) {
                    case XKB_KEY_Alt_L:
                    case XKB_KEY_Alt_R:
                    case XKB_KEY_Meta_L:
                    case XKB_KEY_Meta_R:
                        // The first row found wins: with Alt on Mod1 and Meta on Mod4, alt_ stays
                        // 8. The lock keys below take the last row instead.
                        if (!alt_) alt_ = bit;
                        break;
                    case XKB_KEY_Super_L:
                    case XKB_KEY_Super_R:
                        if (!super_) super_ = bit;
                        break;
                    case XKB_KEY_Num_Lock: numLock_ = bit; break;
                    case XKB_KEY_Scroll_Lock: scrollLock_ = bit; break;
                    default: break;
                }
            }
        }
    }
    return changed || modifierBits_ != bitsBefore;
}

void X11Keyboard::watchChanges() {
    constexpr std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    constexpr std::uint16_t newKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES | XCB_XKB_NKN_DETAIL_DEVICE_ID;
    constexpr std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                       XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                       XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                       XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = newKeyboard;
    details.newKeyboardDetails = newKeyboard;
    X11ErrorTrap trap(connection_.xcb(), connection_.log(), "watch keyboard changes");
    // Map changes are selected by the two mapParts arguments (the bits to touch, then their
    // values), new keyboards through details. The 0 before them is selectAll, which would override
    // the finer choice.
    trap.check(xcb_xkb_select_events_aux_checked(connection_.xcb(), XCB_XKB_ID_USE_CORE_KBD, events, 0, 0, mapParts,
                                                 mapParts, &details));
}

bool X11Keyboard::isChange(const xcb_generic_event_t& event) const {
    if (X11Connection::sentByClient(event)) return false;
    if (event.response_type == XCB_MAPPING_NOTIFY) {
        // Remapped pointer buttons leave keys and modifiers alone, so they need no reload.
        return reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER;
    }
    // XKB's events share one code; the second byte tells them apart.
    return xkbEvent_ != 0 && event.response_type == xkbEvent_ &&
           (event.pad0 == XCB_XKB_NEW_KEYBOARD_NOTIFY || event.pad0 == XCB_XKB_MAP_NOTIFY);
}

std::optional<xcb_keycode_t> X11Keyboard::keycode(std::uint32_t keyCode) const {
    if (keyCode >= byCode_.size()) return std::nullopt;
    return byCode_[keyCode];
}

// Needs no range check: a keycode has 8 bits and the table 256 entries.
std::optional<std::uint32_t> X11Keyboard::keyCode(xcb_keycode_t keycode) const { return byKeycode_[keycode]; }

// One missing modifier fails the whole mask, so a chord is never grabbed with fewer keys than
// asked. With Super on Mod4 (64), 0x1100 gives 4 | 64 = 68. Other bits in the mask are ignored.
std::optional<std::uint16_t> X11Keyboard::modifiers(std::uint32_t productMask) const {
    std::uint16_t out = 0;
    if (productMask & 0x1000) out |= XCB_MOD_MASK_CONTROL;
    if (productMask & 0x200) out |= XCB_MOD_MASK_SHIFT;
    if (productMask & 0x800) {
        if (!alt_) return std::nullopt;
        out |= alt_;
    }
    if (productMask & 0x100) {
        if (!super_) return std::nullopt;
        out |= super_;
    }
    return out;
}

std::vector<std::uint16_t> X11Keyboard::lockCombinations() const {
    std::vector<std::uint16_t> bits{XCB_MOD_MASK_LOCK};
    if (numLock_) bits.push_back(numLock_);
    // A bit shared with NumLock is added once, otherwise the same masks would come out twice.
    if (scrollLock_ && scrollLock_ != numLock_) bits.push_back(scrollLock_);
    std::vector<std::uint16_t> out;
    // Bit i of subset decides whether bits[i] is in the mask. With Lock (2) and NumLock on Mod2
    // (16), subsets 0 to 3 give 0, 2, 16 and 18.
    for (std::uint32_t subset = 0; subset < (1u << bits.size()); ++subset) {
        std::uint16_t mask = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            if (subset & (1u << i)) mask |= bits[i];
        }
        out.push_back(mask);
    }
    return out;
}

std::uint16_t X11Keyboard::lockMask() const {
    return static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLock_ | scrollLock_);
}

bool X11Keyboard::isModifierKey(xcb_keycode_t keycode) const {
    for (xcb_keycode_t key : modifierKeys_) {
        if (key == keycode) return true;
    }
    return false;
}

std::uint16_t X11Keyboard::lockBits(xcb_keycode_t keycode) const {
    if (keycode >= modifierBits_.size()) return 0;
    // With a lock mask of 18, a NumLock key on Mod2 gives 16 & 18 = 16 and a Shift key 1 & 18 = 0.
    return static_cast<std::uint16_t>(modifierBits_[keycode] & lockMask());
}

xkb_state* X11Keyboard::newState() const {
    if (!keymap_) return nullptr;
    // Starts from the server's state, so a lock lit before we looked still counts.
    if (device_ >= 0) {
        if (xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection_.xcb(), device_)) return state;
    }
    // The fallback state starts with no modifier held and no lock lit. Either state holds its own
    // reference to the keymap, so it outlives a reload() but goes on using the old layout.
    return xkb_state_new(keymap_);
}

}  // namespace qb::x11
