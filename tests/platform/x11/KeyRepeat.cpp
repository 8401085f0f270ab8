// The count reads what the recording context holds whenever it is asked, without blocking.
#include "KeyRepeat.h"

#include <xcb/record.h>

#include "ChildProcess.h"

namespace qb::x11test {

namespace {
constexpr std::uint8_t fromServer = 0;  // the category of recorded events
}

bool setKeyRepeat(const std::string& display, int delayMs, int perSecond) {
    ChildProcess xset({"xset", "r", "rate", std::to_string(delayMs), std::to_string(perSecond)},
                      {"DISPLAY=" + display});
    return xset.waitForExit(10000);
}

KeyRepeatWatch::KeyRepeatWatch(const std::string& display) : record_(display) {
    xcb_record_range_t range{};
    range.device_events.first = XCB_KEY_PRESS;
    range.device_events.last = XCB_KEY_PRESS;
    record_.start(range, "key presses");
}

int KeyRepeatWatch::presses(xcb_keycode_t keycode) {
    record_.read([&](std::uint8_t category, const std::uint8_t* bytes, int length) {
        if (category != fromServer) return;
        // Device events are recorded as core events of 32 bytes each.
        for (int at = 0; at + 32 <= length; at += 32) {
            if ((bytes[at] & 0x7F) == XCB_KEY_PRESS) ++presses_[bytes[at + 1]];
        }
    });
    return presses_[keycode];
}

}  // namespace qb::x11test
