// The X library's parser decides, so a name it would connect with is read the way it connects.
#include "platform/x11/X11DisplayName.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace qb::x11::X11DisplayName {

std::string server(const std::string& display) {
    // xcb reads $DISPLAY in place of an empty name.
    if (display.empty()) return display;
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, &screen) == 0) return display;
    std::string hostName = host ? host : "";
    std::free(host);
    // xcb reaches a server named so, or with no host, through its local socket.
    if (hostName == "unix") hostName.clear();
    return hostName + ":" + std::to_string(number);
}

}  // namespace qb::x11::X11DisplayName
