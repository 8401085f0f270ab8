// A scoped guard around a group of X requests: it collects their errors (a window that
// vanished between two requests, a key grab another client holds) and reports each through
// the log when the group is done. Nothing in the backend lets an X error abort the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

#include "platform/ports/LogPort.h"
#include "platform/x11/X11Reply.h"

namespace qb::x11 {

class X11ErrorTrap {
public:
    X11ErrorTrap(xcb_connection_t* connection, port::LogPort& log, std::string_view context);
    ~X11ErrorTrap();

    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for a request sent with its _checked variant; true when it succeeded.
    bool check(xcb_void_cookie_t cookie);

    // Waits for a reply; nullptr when the request failed (the error is trapped) or the
    // connection broke.
    template <typename Reply, typename Cookie>
    XReply<Reply> reply(Reply* (*wait)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
        xcb_generic_error_t* error = nullptr;
        XReply<Reply> result(wait(connection_, cookie, &error));
        if (error) note(error);
        return result;
    }

    // Takes ownership of an error received elsewhere.
    void note(xcb_generic_error_t* error);

    // Errors with this code are still trapped but not logged (an expected refusal the caller
    // reports in its own words). Call before the request.
    void expect(std::uint8_t errorCode) { expected_.push_back(errorCode); }

    bool failed() const { return !codes_.empty(); }
    bool hadError(std::uint8_t errorCode) const;

    // The log line of one error, e.g. "X error BadWindow (3) in read window: request 20.0,
    // resource 0x400001".
    static std::string describe(const xcb_generic_error_t& error, std::string_view context);

private:
    xcb_connection_t* connection_;
    port::LogPort& log_;
    std::string context_;
    std::vector<std::uint8_t> codes_;
    std::vector<std::uint8_t> expected_;
    std::vector<std::string> lines_;
};

}  // namespace qb::x11
