// The server hands a recording context's data as replies to one request on a connection of its
// own, so the count reads them without blocking, whenever it is asked.
#include "KeyRepeat.h"

#include <cstdlib>
#include <stdexcept>

#include <xcb/record.h>
#include <xcb/xcbext.h>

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

KeyRepeatWatch::KeyRepeatWatch(const std::string& display) {
    control_ = xcb_connect(display.c_str(), nullptr);
    data_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(control_) || xcb_connection_has_error(data_)) {
        xcb_disconnect(control_);
        xcb_disconnect(data_);
        throw std::runtime_error("cannot connect to " + display);
    }
    context_ = xcb_generate_id(control_);
    xcb_record_range_t range{};
    range.device_events.first = XCB_KEY_PRESS;
    range.device_events.last = XCB_KEY_PRESS;
    const xcb_record_client_spec_t every = XCB_RECORD_CS_ALL_CLIENTS;
    xcb_generic_error_t* error =
        xcb_request_check(control_, xcb_record_create_context_checked(control_, context_, 0, 1, 1, &every, &range));
    if (error) {
        std::free(error);
        xcb_disconnect(control_);
        xcb_disconnect(data_);
        throw std::runtime_error("the server cannot record key presses");
    }
    sequence_ = xcb_record_enable_context(data_, context_).sequence;
    xcb_flush(data_);
    // The first reply says recording has started: presses from then on are counted.
    auto* started = xcb_record_enable_context_reply(data_, {sequence_}, nullptr);
    std::free(started);
}

KeyRepeatWatch::~KeyRepeatWatch() {
    xcb_record_disable_context(control_, context_);
    xcb_record_free_context(control_, context_);
    xcb_flush(control_);
    std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr));
    xcb_disconnect(data_);
    xcb_disconnect(control_);
}

int KeyRepeatWatch::presses(xcb_keycode_t keycode) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    while (xcb_poll_for_reply(data_, sequence_, &reply, &error) && reply) {
        auto* data = static_cast<xcb_record_enable_context_reply_t*>(reply);
        const std::uint8_t* bytes = xcb_record_enable_context_data(data);
        const int length = xcb_record_enable_context_data_length(data);
        if (data->category == fromServer) {
            // Device events are recorded as core events of 32 bytes each.
            for (int at = 0; at + 32 <= length; at += 32) {
                if ((bytes[at] & 0x7F) == XCB_KEY_PRESS) ++presses_[bytes[at + 1]];
            }
        }
        std::free(reply);
        reply = nullptr;
    }
    std::free(error);
    return presses_[keycode];
}

}  // namespace qb::x11test
