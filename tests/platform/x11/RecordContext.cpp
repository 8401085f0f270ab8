// The context's data come as replies to the one enable request on the data connection; the
// first says recording has started.
#include "RecordContext.h"

#include <cstdlib>
#include <stdexcept>

#include <xcb/xcbext.h>

namespace qb::x11test {

// Records device or protocol traffic over two connections to one display. The control connection
// creates and ends the context, while the data connection carries the enable request, whose
// replies keep coming as long as recording is on. Call start first: until it succeeds, read
// returns without calling its callback.
RecordContext::RecordContext(const std::string& display) {
    control_ = xcb_connect(display.c_str(), nullptr);
    data_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(control_) || xcb_connection_has_error(data_)) {
        xcb_disconnect(control_);
        xcb_disconnect(data_);
        throw std::runtime_error("cannot connect to " + display);
    }
}

RecordContext::~RecordContext() {
    if (context_) {
        xcb_record_disable_context(control_, context_);
        xcb_record_free_context(control_, context_);
        xcb_flush(control_);
        // Waits until the server has handled the disable and the free before either connection
        // closes.
        std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr));
    }
    xcb_disconnect(data_);
    xcb_disconnect(control_);
}

void RecordContext::start(const xcb_record_range_t& range, const std::string& what) {
    const std::uint32_t context = xcb_generate_id(control_);
    const xcb_record_client_spec_t every = XCB_RECORD_CS_ALL_CLIENTS;
    if (xcb_generic_error_t* error =
            xcb_request_check(control_, xcb_record_create_context_checked(control_, context, 0, 1, 1, &every, &range))) {
        std::free(error);
        throw std::runtime_error("the server cannot record " + what);
    }
    // Set only once creation succeeded, so the destructor never frees a context the server
    // refused.
    context_ = context;
    sequence_ = xcb_record_enable_context(data_, context_).sequence;
    xcb_flush(data_);
    // Blocks for the first reply and drops it, so recording is on when start returns.
    std::free(xcb_record_enable_context_reply(data_, {sequence_}, nullptr));
}

void RecordContext::read(const std::function<void(std::uint8_t, const std::uint8_t*, int)>& take) {
    if (!context_) return;
    std::free(xcb_get_input_focus_reply(control_, xcb_get_input_focus(control_), nullptr));
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // The poll also reports success with a null reply, on an error or at the end of the replies,
    // so both are tested.
    while (xcb_poll_for_reply(data_, sequence_, &reply, &error) && reply) {
        auto* data = static_cast<xcb_record_enable_context_reply_t*>(reply);
        // The bytes belong to the reply freed next; the callback must copy what it keeps.
        take(data->category, xcb_record_enable_context_data(data), xcb_record_enable_context_data_length(data));
        std::free(reply);
        reply = nullptr;
    }
    std::free(error);
}

}  // namespace qb::x11test
