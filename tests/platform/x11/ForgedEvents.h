// Events another client sends (XSendEvent), as any program on the display can: key presses,
// releases and keyboard-change notices forged on a connection of the test's own. Aimed at the
// window an app lists its grabs on, the server hands them to the app's connection, which made
// that window; aimed at the root window, to every client that selected anything there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <xcb/xcb.h>

namespace qb::x11test {

class ForgedEvents {
public:
    // Throws std::runtime_error when it cannot connect.
    explicit ForgedEvents(const std::string& display);
    ~ForgedEvents();
    ForgedEvents(const ForgedEvents&) = delete;
    ForgedEvents& operator=(const ForgedEvents&) = delete;

    xcb_window_t root() const { return root_; }
    // The window an app lists its grabs on ("_QUILLBAY_GRABS"), the first one found; XCB_NONE
    // when no app runs.
    xcb_window_t grabListWindow();
    // The window holding the keyboard focus.
    xcb_window_t focus();

    // A press or release of `keycode` with the modifier bits `state`, made out as the server
    // makes one for a passive grab on the root window.
    void key(xcb_window_t to, bool press, xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time);
    // `count` core keyboard MappingNotify and as many XKB map notices.
    void keyboardChanges(xcb_window_t to, int count);
    // Returns once the server has handled (and so delivered) everything sent.
    void sync();

private:
    // The event's bytes padded to the 32 the protocol sends.
    void send(xcb_window_t to, const void* event, std::size_t size);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t grabList_ = XCB_NONE;
    std::uint8_t xkbEvent_ = 0;
};

}  // namespace qb::x11test
