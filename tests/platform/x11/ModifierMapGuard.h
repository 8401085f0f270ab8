// The server's modifier map as a test changes it (as xmodmap does): read when the guard is
// made and put back when it goes, so a test that moved a modifier leaves the keyboard as it
// found it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

namespace qb::x11test {

class ModifierMapGuard {
public:
    explicit ModifierMapGuard(xcb_connection_t* c) : c_(c) {
        auto* map = xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr);
        if (!map) return;
        perModifier_ = map->keycodes_per_modifier;
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(map);
        keys_.assign(keys, keys + 8 * perModifier_);
        std::free(map);
    }
    ~ModifierMapGuard() {
        if (!keys_.empty()) set(keys_);
    }
    ModifierMapGuard(const ModifierMapGuard&) = delete;
    ModifierMapGuard& operator=(const ModifierMapGuard&) = delete;

    bool read() const { return !keys_.empty(); }
    // The map as read with the keys of modifier `from` (0 Shift … 3 Mod1 … 7 Mod5) moved to
    // modifier `to`, which must be empty.
    std::vector<xcb_keycode_t> moved(int from, int to) const {
        std::vector<xcb_keycode_t> keys = keys_;
        std::copy(keys.begin() + from * perModifier_, keys.begin() + (from + 1) * perModifier_,
                  keys.begin() + to * perModifier_);
        std::fill(keys.begin() + from * perModifier_, keys.begin() + (from + 1) * perModifier_, 0);
        return keys;
    }
    // MappingSuccess once the server took `keys` (8 rows of perModifier()).
    bool set(const std::vector<xcb_keycode_t>& keys) {
        auto* reply = xcb_set_modifier_mapping_reply(
            c_, xcb_set_modifier_mapping(c_, static_cast<std::uint8_t>(perModifier_), keys.data()), nullptr);
        const bool ok = reply && reply->status == XCB_MAPPING_STATUS_SUCCESS;
        std::free(reply);
        return ok;
    }

private:
    xcb_connection_t* c_;
    int perModifier_ = 0;
    std::vector<xcb_keycode_t> keys_;
};

}  // namespace qb::x11test
