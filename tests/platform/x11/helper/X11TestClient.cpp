// A window with exactly the properties a test asks for, kept open until the window manager
// closes it (WM_DELETE_WINDOW) or the test ends the process. Prints the window id, then
// "\n", on standard output once the window is mapped; with --also, a second window of the
// same process, its id on the next line.
//
//   --title T          _NET_WM_NAME and WM_NAME        --wm-name T   WM_NAME only (Latin-1)
//   --type NAME        _NET_WM_WINDOW_TYPE_<NAME>      --transient-for ID
//   --transient-for leader   over an unmapped window of the process, named as WM_CLIENT_LEADER
//                      too: what Qt gives a dialog without a parent
//   --also-over-first  the --also window stands over the first one (WM_TRANSIENT_FOR)
//   --state NAME       _NET_WM_STATE_<NAME> before mapping (repeatable)
//   --iconic           mapped minimized (WM_HINTS initial state)
//   --pid N            _NET_WM_PID                    --class INSTANCE,CLASS
//   --bundle-id ID     _QUILLBAY_BUNDLE_ID             --gtk-app-id ID
//   --startup-id ID    _NET_STARTUP_ID
//   --geometry WxH+X+Y                                 --strut-top N  (_NET_WM_STRUT_PARTIAL
//                                                        over the window's own columns)
//   --also WxH+X+Y     a second window there, with the same properties and " 2" after the title
//   --undecorated      _MOTIF_WM_HINTS without decorations, as client-side decorated windows ask
//   --gtk-frame-extents L,R,T,B   _GTK_FRAME_EXTENTS: an invisible shadow of that width
//   --min-size WxH     WM_NORMAL_HINTS minimum size    --resize-inc WxH  and resize steps
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
    auto reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    xcb_atom_t out = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return out;
}

long number(std::string_view text) {
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, std::string_view text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<uint32_t>(text.size()), text.data());
}

struct Geometry {
    int x = 100, y = 100, width = 400, height = 300;
};

Geometry parseGeometry(std::string_view g) {
    Geometry out;
    auto xPos = g.find('x'), plus1 = g.find('+'), plus2 = g.find('+', plus1 + 1);
    out.width = static_cast<int>(number(g.substr(0, xPos)));
    out.height = static_cast<int>(number(g.substr(xPos + 1, plus1 - xPos - 1)));
    out.x = static_cast<int>(number(g.substr(plus1 + 1, plus2 - plus1 - 1)));
    out.y = static_cast<int>(number(g.substr(plus2 + 1)));
    return out;
}

// Four numbers separated by commas ("26,26,23,29").
std::vector<uint32_t> numbers(std::string_view text) {
    std::vector<uint32_t> out;
    while (!text.empty()) {
        auto comma = text.find(',');
        out.push_back(static_cast<uint32_t>(number(text.substr(0, comma))));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

// One window with the properties the arguments ask for; `titleSuffix` tells a second window
// of the process apart. `leader` is the process's unmapped group leader (XCB_NONE: none), and
// `over` the window this one stands over in place of --transient-for (XCB_NONE: none).
xcb_window_t makeWindow(xcb_connection_t* c, xcb_screen_t* screen, const Geometry& g,
                        const std::vector<std::string_view>& args, std::string_view titleSuffix,
                        xcb_window_t leader, xcb_window_t over) {
    const int x = g.x, y = g.y, width = g.width, height = g.height;
    xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(x), static_cast<int16_t>(y),
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    // Size hints with a user position, so the manager keeps the requested place.
    xcb_size_hints_t hints{};
    xcb_icccm_size_hints_set_position(&hints, 1, x, y);
    xcb_icccm_size_hints_set_size(&hints, 1, width, height);
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string_view size = args[i + 1];
        const auto by = size.find('x');
        const auto first = static_cast<int32_t>(number(size.substr(0, by)));
        const auto second = static_cast<int32_t>(by == std::string_view::npos ? 0 : number(size.substr(by + 1)));
        if (args[i] == "--min-size") xcb_icccm_size_hints_set_min_size(&hints, first, second);
        if (args[i] == "--resize-inc") xcb_icccm_size_hints_set_resize_inc(&hints, first, second);
    }
    xcb_icccm_set_wm_normal_hints(c, w, &hints);

    std::vector<xcb_atom_t> states;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        const std::string_view value = i + 1 < args.size() ? args[i + 1] : std::string_view{};
        if (flag == "--title") {
            const std::string title = std::string(value) + std::string(titleSuffix);
            setText(c, w, atom(c, "_NET_WM_NAME"), utf8, title);
            setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        } else if (flag == "--wm-name") {
            setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, value);
        } else if (flag == "--type") {
            xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_" + std::string(value));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
        } else if (flag == "--transient-for") {
            auto owner = value == "leader" ? leader : static_cast<xcb_window_t>(number(value));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
        } else if (flag == "--state") {
            states.push_back(atom(c, "_NET_WM_STATE_" + std::string(value)));
        } else if (flag == "--iconic") {
            xcb_icccm_wm_hints_t wm{};
            xcb_icccm_wm_hints_set_iconic(&wm);
            xcb_icccm_set_wm_hints(c, w, &wm);
            continue;
        } else if (flag == "--undecorated") {
            // flags: decorations given; decorations: none.
            const uint32_t motif[5] = {2, 0, 0, 0, 0};
            const xcb_atom_t hintsAtom = atom(c, "_MOTIF_WM_HINTS");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, hintsAtom, hintsAtom, 32, 5, motif);
            continue;
        } else if (flag == "--gtk-frame-extents") {
            const auto extents = numbers(value);
            if (extents.size() == 4) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32,
                                    4, extents.data());
            }
        } else if (flag == "--pid") {
            auto pid = static_cast<uint32_t>(number(value));
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        } else if (flag == "--class") {
            std::string both(value);
            std::replace(both.begin(), both.end(), ',', '\0');
            both.push_back('\0');
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                static_cast<uint32_t>(both.size()), both.data());
        } else if (flag == "--bundle-id") {
            setText(c, w, atom(c, "_QUILLBAY_BUNDLE_ID"), utf8, value);
        } else if (flag == "--gtk-app-id") {
            setText(c, w, atom(c, "_GTK_APPLICATION_ID"), utf8, value);
        } else if (flag == "--startup-id") {
            setText(c, w, atom(c, "_NET_STARTUP_ID"), utf8, value);
        } else if (flag == "--strut-top") {
            uint32_t strut[12] = {};
            strut[2] = static_cast<uint32_t>(number(value));
            strut[8] = static_cast<uint32_t>(x);
            strut[9] = static_cast<uint32_t>(x + width - 1);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12, strut);
        } else if (flag == "--also-over-first") {
            continue;
        } else if (flag != "--geometry" && flag != "--also" && flag != "--min-size" && flag != "--resize-inc") {
            continue;
        }
        ++i;
    }
    if (!states.empty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    }
    if (leader != XCB_NONE) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_CLIENT_LEADER"), XCB_ATOM_WINDOW, 32, 1, &leader);
    }
    if (over != XCB_NONE) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &over);
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    std::vector<Geometry> geometries{Geometry{}};
    std::vector<std::string_view> args(argv + 1, argv + argc);
    xcb_window_t leader = XCB_NONE;
    const bool alsoOverFirst = std::find(args.begin(), args.end(), "--also-over-first") != args.end();
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--geometry") geometries[0] = parseGeometry(args[i + 1]);
        if (args[i] == "--also") geometries.push_back(parseGeometry(args[i + 1]));
        if (args[i] == "--transient-for" && args[i + 1] == "leader" && leader == XCB_NONE) {
            leader = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, leader, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              screen->root_visual, 0, nullptr);
        }
    }

    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    std::vector<xcb_window_t> windows;
    for (std::size_t n = 0; n < geometries.size(); ++n) {
        const xcb_window_t over = alsoOverFirst && n > 0 ? windows.front() : XCB_NONE;
        xcb_window_t w = makeWindow(c, screen, geometries[n], args, n == 0 ? "" : " 2", leader, over);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
        windows.push_back(w);
    }
    for (xcb_window_t w : windows) xcb_map_window(c, w);
    xcb_flush(c);
    for (xcb_window_t w : windows) std::printf("%u\n", w);
    std::fflush(stdout);

    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        bool quit = false;
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            quit = message->type == protocols && message->data.data32[0] == deleteWindow;
        }
        std::free(event);
        if (quit) break;
    }
    xcb_disconnect(c);
    return 0;
}
