// The X server's own key auto-repeat, as the tests use it: the delay and rate set as a user sets
// them (`xset r rate`), and a count of the presses the server made of a key, its repeats among
// them, recorded (RECORD extension) before any grab or window gets them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <xcb/xcb.h>

#include "RecordContext.h"

namespace qb::x11test {

// Turns auto-repeat on with this delay and rate (`xset r rate <delayMs> <perSecond>`); false
// when xset did not run to its end.
bool setKeyRepeat(const std::string& display, int delayMs, int perSecond);

class KeyRepeatWatch {
public:
    // Counts every key press from now on; throws std::runtime_error when the server cannot
    // record.
    explicit KeyRepeatWatch(const std::string& display);
    KeyRepeatWatch(const KeyRepeatWatch&) = delete;
    KeyRepeatWatch& operator=(const KeyRepeatWatch&) = delete;

    // The presses of this key the server has made so far: the typed one and its repeats.
    int presses(xcb_keycode_t keycode);

private:
    RecordContext record_;
    std::map<xcb_keycode_t, int> presses_;
};

}  // namespace qb::x11test
