// Reads send every request first and then collect the replies, so a window costs one round
// trip. A window that disappears midway answers BadWindow to some requests; the read reports
// the window as gone, which is no error to log: windows close at any moment.
#include "platform/x11/X11Window.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <xcb/res.h>
#include <xcb/xcb_icccm.h>

#include "core/base/Utf8.h"
#include "platform/ports/WindowKind.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Reply.h"

namespace qb::x11 {

namespace {

// A read returns at most 1024 units, that is 4096 bytes; a longer property comes back cut to its
// beginning.
constexpr std::uint32_t propertyLength = 1024;  // in 32-bit units

// Only sends the request; the caller must collect the reply for the returned cookie. When the
// property holds another type than the one asked for, the server answers with the real type and
// format but no value bytes, so the readers below see a length of 0.
xcb_get_property_cookie_t ask(const X11Connection& c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    return xcb_get_property(c.xcb(), 0, window, property, type, 0, propertyLength);
}

// Copies the values out, so the result outlives the reply. A missing reply, an unset property and
// one not made of 32-bit items all give an empty vector. The length comes in bytes: 16 bytes make
// 4 numbers.
std::vector<std::uint32_t> numbers(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || reply->type == XCB_NONE) return {};
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<std::uint32_t>(data, data + count);
}

// ICCCM's WM_SIZE_HINTS: flags, four obsolete fields, then minimum, maximum, increments, two
// aspect ratios, base size and gravity. A base size stands in for a missing minimum.
void readSizeHints(const std::vector<std::uint32_t>& hints, X11Window& w) {
    constexpr std::uint32_t minSize = 1u << 4, maxSize = 1u << 5, resizeInc = 1u << 6, baseSize = 1u << 8;
    // The highest index read below without its own check is 10, so 11 values are the least that
    // will do. The base size sits at 15 and 16 and checks for 17 itself.
    if (hints.size() < 11) return;
    // The numbers arrive unsigned, but size hints are signed: 0xFFFFFFFF must become -1, not
    // 4294967295, for the comparisons below to work.
    const auto value = [&](std::size_t index) { return static_cast<double>(static_cast<std::int32_t>(hints[index])); };
    const std::uint32_t flags = hints[0];
    if (flags & minSize) {
        w.minimumClient = port::Size{value(5), value(6)};
    } else if ((flags & baseSize) && hints.size() >= 17) {
        w.minimumClient = port::Size{value(15), value(16)};
    }
    // Both sides must be positive; with a zero or negative one the maximum stays unset, which
    // means no limit.
    if ((flags & maxSize) && value(7) > 0 && value(8) > 0) w.maximumClient = port::Size{value(7), value(8)};
    // A step is kept at 1 or more: hints of 0 and 18 give the increment {1, 18}. Without the flag
    // the field keeps its default of {1, 1}.
    if (flags & resizeInc) w.increment = {std::max(1.0, value(9)), std::max(1.0, value(10))};
}

// Keeps embedded NUL bytes, which read() needs to split the two parts of WM_CLASS; text() is the
// one that cuts at the first NUL.
std::string bytes(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8 || reply->type == XCB_NONE) return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
}

// STRING properties are Latin-1; everything else is taken as UTF-8 and repaired.
std::optional<std::string> text(const xcb_get_property_reply_t* reply) {
    // nullopt, unlike an empty string, says there is no such text, and read() relies on that to
    // fall back from _NET_WM_NAME to WM_NAME.
    if (!reply || reply->format != 8 || reply->type == XCB_NONE) return std::nullopt;
    std::string raw = bytes(reply);
    if (auto end = raw.find('\0'); end != std::string::npos) raw.resize(end);
    if (reply->type != XCB_ATOM_STRING) return Utf8::sanitized(raw);
    std::string out;
    // Latin-1 codes equal the first 256 Unicode code points, so each byte is appended as a scalar:
    // 0xE9 becomes the two bytes C3 A9. The unsigned type keeps bytes from 0x80 up from turning
    // negative.
    for (unsigned char c : raw) Utf8::appendScalar(out, c);
    return out;
}

}  // namespace

port::Rect X11Window::outerFrame() const {
    // Each side is decoration minus shadow and may be negative, hence the conversion to double
    // before subtracting: unsigned 0 - 20 would wrap around. A client at (100, 100) of 800x600
    // with extents 1, 1, 30, 1 and no shadow gives (99, 70) and 802x631. With no decoration and a
    // shadow of 20 all round it gives (120, 120) and 760x560.
    const double left = static_cast<double>(extents.left) - gtkExtents.left;
    const double right = static_cast<double>(extents.right) - gtkExtents.right;
    const double top = static_cast<double>(extents.top) - gtkExtents.top;
    const double bottom = static_cast<double>(extents.bottom) - gtkExtents.bottom;
    return {clientFrame.x - left, clientFrame.y - top, clientFrame.width + left + right,
            clientFrame.height + top + bottom};
}

port::SizeHints X11Window::outerSizeHints() const {
    // The first operand is a double, so the whole sum is computed in doubles and can go below
    // zero: a shadow of 20 on both sides without decorations gives -40.
    const double width = static_cast<double>(extents.left) + extents.right - gtkExtents.left - gtkExtents.right;
    const double height = static_cast<double>(extents.top) + extents.bottom - gtkExtents.top - gtkExtents.bottom;
    const auto outer = [&](const std::optional<port::Size>& client) -> std::optional<port::Size> {
        // A limit the client didn't set stays unset, rather than becoming the size of the bare
        // frame.
        if (!client) return std::nullopt;
        return port::Size{client->width + width, client->height + height};
    };
    // The increment needs no correction: it is a difference between two sizes, and the constant
    // frame cancels out.
    return {outer(minimumClient), outer(maximumClient), increment};
}

bool X11Window::onDesktop(std::uint32_t current) const {
    return !desktop || *desktop == allDesktops || *desktop == current;
}

bool X11Window::hasState(xcb_atom_t state) const {
    // XCB_NONE stands for no atom, so asking for it answers false even if the list holds a zero.
    return state != XCB_NONE && std::find(states.begin(), states.end(), state) != states.end();
}

std::string_view X11Window::subrole(const X11Atoms& a, bool hasParent) const {
    using port::WindowType;
    const std::pair<xcb_atom_t, WindowType> known[] = {
        {a.typeNormal, WindowType::normal},     {a.typeDialog, WindowType::dialog},
        {a.typeUtility, WindowType::utility},   {a.typeToolbar, WindowType::toolbar},
        {a.typeMenu, WindowType::menu},         {a.typeSplash, WindowType::splash},
        {a.typeNotification, WindowType::notification}, {a.typeDock, WindowType::dock},
        {a.typeDesktop, WindowType::desktop}};
    std::vector<WindowType> kinds;
    kinds.reserve(types.size());
    for (xcb_atom_t type : types) {
        // An atom not in the table becomes `other` instead of being dropped, so `kinds` keeps the
        // length and the order of preference of `types`.
        WindowType kind = WindowType::other;
        for (const auto& [atom, named] : known) {
            // The XCB_NONE test keeps a zero in the property from matching a table entry whose
            // atom is XCB_NONE.
            if (type != XCB_NONE && type == atom) kind = named;
        }
        kinds.push_back(kind);
    }
    return port::subroleOf(kinds, hasParent, hasState(a.stateModal));
}

WindowIdentity X11Window::identity(std::vector<std::string> programs) const {
    WindowIdentity out;
    // An unset property and an empty one look the same from here on: both give "".
    out.declared = bundleIdentifier.value_or("");
    out.gtkApplicationId = gtkApplicationId.value_or("");
    out.wmClass = wmClass;
    out.wmInstance = wmInstance;
    out.programs = std::move(programs);
    return out;
}

bool X11Window::isDesktop(const X11Atoms& a) const {
    // The desktop type counts at any place in the list, not just as the first preference.
    return std::find(types.begin(), types.end(), a.typeDesktop) != types.end();
}

std::optional<X11Window> X11Window::read(const X11Connection& c, xcb_window_t id) {
    const X11Atoms& a = c.atoms();
    xcb_connection_t* x = c.xcb();
    X11ErrorTrap trap(x, c.log(), "read window");
    // A window that closed before the read is simply gone (nullopt), not a fault to report.
    trap.expect(XCB_WINDOW);
    // GetGeometry takes a drawable, so for a closed window it answers BadDrawable where the other
    // requests answer BadWindow.
    trap.expect(XCB_DRAWABLE);

    auto geometry = xcb_get_geometry(x, id);
    // The position in the geometry reply is relative to the parent, which is the manager's frame
    // once it reparents the window. Translating the window's own (0, 0) gives root coordinates in
    // either case.
    auto translate = xcb_translate_coordinates(x, id, c.root(), 0, 0);
    auto extents = ask(c, id, a.frameExtents, XCB_ATOM_CARDINAL);
    auto gtkExtents = ask(c, id, a.gtkFrameExtents, XCB_ATOM_CARDINAL);
    auto desktop = ask(c, id, a.wmDesktop, XCB_ATOM_CARDINAL);
    auto types = ask(c, id, a.windowType, XCB_ATOM_ATOM);
    auto states = ask(c, id, a.netWmState, XCB_ATOM_ATOM);
    auto transient = ask(c, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
    auto netName = ask(c, id, a.wmName, a.utf8String);
    // Asked with any type, since WM_NAME may be STRING or another encoding; text() decides by the
    // type in the reply.
    auto wmName = ask(c, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    auto wmClass = ask(c, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    auto bundle = ask(c, id, a.bundleIdentifier, a.utf8String);
    auto gtk = ask(c, id, a.gtkApplicationId, a.utf8String);
    auto startup = ask(c, id, a.startupId, a.utf8String);
    auto normalHints = ask(c, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);

    // Collecting starts only after the last request went out; a reply awaited in between would add
    // a round trip. All replies are taken before the check below can return, so none stays queued
    // in the connection.
    auto geometryReply = trap.reply(xcb_get_geometry_reply, geometry);
    auto translateReply = trap.reply(xcb_translate_coordinates_reply, translate);
    auto extentsReply = trap.reply(xcb_get_property_reply, extents);
    auto gtkExtentsReply = trap.reply(xcb_get_property_reply, gtkExtents);
    auto desktopReply = trap.reply(xcb_get_property_reply, desktop);
    auto typesReply = trap.reply(xcb_get_property_reply, types);
    auto statesReply = trap.reply(xcb_get_property_reply, states);
    auto transientReply = trap.reply(xcb_get_property_reply, transient);
    auto netNameReply = trap.reply(xcb_get_property_reply, netName);
    auto wmNameReply = trap.reply(xcb_get_property_reply, wmName);
    auto wmClassReply = trap.reply(xcb_get_property_reply, wmClass);
    auto bundleReply = trap.reply(xcb_get_property_reply, bundle);
    auto gtkReply = trap.reply(xcb_get_property_reply, gtk);
    auto startupReply = trap.reply(xcb_get_property_reply, startup);
    auto normalHintsReply = trap.reply(xcb_get_property_reply, normalHints);
    if (!geometryReply || !translateReply || trap.failed()) return std::nullopt;

    X11Window w;
    w.id = id;
    w.clientFrame = {static_cast<double>(translateReply->dst_x), static_cast<double>(translateReply->dst_y),
                     static_cast<double>(geometryReply->width), static_cast<double>(geometryReply->height)};
    // The property's order is left, right, top, bottom, the same as the fields of FrameExtents.
    // With fewer than four values the extents stay zero.
    if (auto e = numbers(extentsReply.get()); e.size() >= 4) w.extents = {e[0], e[1], e[2], e[3]};
    if (auto e = numbers(gtkExtentsReply.get()); e.size() >= 4) w.gtkExtents = {e[0], e[1], e[2], e[3]};
    if (auto d = numbers(desktopReply.get()); !d.empty()) w.desktop = d[0];
    for (std::uint32_t t : numbers(typesReply.get())) w.types.push_back(t);
    for (std::uint32_t s : numbers(statesReply.get())) w.states.push_back(s);
    if (auto t = numbers(transientReply.get()); !t.empty()) w.transientFor = t[0];
    w.title = text(netNameReply.get());
    if (!w.title) w.title = text(wmNameReply.get());
    std::string cls = bytes(wmClassReply.get());
    // WM_CLASS holds two NUL-terminated strings, instance then class: "editor\0Editor\0" gives
    // wmInstance "editor" and wmClass "Editor". Without any NUL both stay empty.
    if (auto split = cls.find('\0'); split != std::string::npos) {
        w.wmInstance = Utf8::sanitized(cls.substr(0, split));
        std::string rest = cls.substr(split + 1);
        if (auto end = rest.find('\0'); end != std::string::npos) rest.resize(end);
        w.wmClass = Utf8::sanitized(rest);
    }
    w.bundleIdentifier = text(bundleReply.get());
    w.gtkApplicationId = text(gtkReply.get());
    w.startupId = text(startupReply.get());
    readSizeHints(numbers(normalHintsReply.get()), w);
    // Not part of the batch above: pid() sends its own requests and waits for them.
    w.pid = X11Windows::pid(c, id);
    return w;
}

namespace X11Windows {

// Waits for its reply, so each call costs a round trip. A property that is set but holds no items
// gives an empty vector, not nullopt; callers that index the result must check for both.
std::optional<std::vector<std::uint32_t>> cardinals(const X11Connection& c, xcb_window_t window,
                                                    xcb_atom_t property, xcb_atom_t type) {
    X11ErrorTrap trap(c.xcb(), c.log(), "read property");
    trap.expect(XCB_WINDOW);  // the window is gone: no value
    auto reply = trap.reply(xcb_get_property_reply, ask(c, window, property, type));
    if (!reply || reply->type == XCB_NONE || reply->format != 32) return std::nullopt;
    return numbers(reply.get());
}

bool windowManagerPresent(const X11Connection& c) {
    auto check = cardinals(c, c.root(), c.atoms().supportingWmCheck, XCB_ATOM_WINDOW);
    if (!check || check->empty() || (*check)[0] == XCB_NONE) return false;
    // A stale property left by a manager that exited names a window that is gone or that
    // does not point back at itself.
    auto self = cardinals(c, (*check)[0], c.atoms().supportingWmCheck, XCB_ATOM_WINDOW);
    // For example, the root names window W: a manager is present only if W's own property also
    // holds W.
    return self && !self->empty() && (*self)[0] == (*check)[0];
}

// Takes four round trips when a manager runs: two for the presence check, one to read the check
// window again, one for its name.
std::string windowManagerName(const X11Connection& c) {
    if (!windowManagerPresent(c)) return "";
    auto check = cardinals(c, c.root(), c.atoms().supportingWmCheck, XCB_ATOM_WINDOW);
    X11ErrorTrap trap(c.xcb(), c.log(), "read property");
    auto reply = trap.reply(xcb_get_property_reply, ask(c, (*check)[0], c.atoms().wmName, c.atoms().utf8String));
    return text(reply.get()).value_or("");
}

std::optional<std::uint32_t> currentDesktop(const X11Connection& c) {
    auto current = cardinals(c, c.root(), c.atoms().currentDesktop, XCB_ATOM_CARDINAL);
    if (!current || current->empty()) return std::nullopt;
    return (*current)[0];
}

std::vector<xcb_window_t> clients(const X11Connection& c) {
    auto list = cardinals(c, c.root(), c.atoms().clientList, XCB_ATOM_WINDOW);
    // A missing list and an empty one come out the same here; stackedFrontToBack() keeps them
    // apart.
    if (!list) return {};
    return {list->begin(), list->end()};
}

std::optional<std::vector<xcb_window_t>> stackedFrontToBack(const X11Connection& c) {
    auto list = cardinals(c, c.root(), c.atoms().clientListStacking, XCB_ATOM_WINDOW);
    // Some managers (xfwm4) publish the stacking list only once they first restack; until
    // then the newest window is taken as the front-most.
    if (!list) list = cardinals(c, c.root(), c.atoms().clientList, XCB_ATOM_WINDOW);
    // Only a missing property leads to the fallback or to nullopt; a stacking list that is present
    // but empty is returned as empty.
    if (!list) return std::nullopt;
    // Both properties run from the bottom or oldest window to the top or newest, so A, B, C
    // becomes C, B, A.
    return std::vector<xcb_window_t>(list->rbegin(), list->rend());
}

std::vector<xcb_window_t> frontToBack(const X11Connection& c) {
    return stackedFrontToBack(c).value_or(std::vector<xcb_window_t>{});
}

std::optional<xcb_window_t> activeWindow(const X11Connection& c) {
    auto active = cardinals(c, c.root(), c.atoms().activeWindow, XCB_ATOM_WINDOW);
    // XCB_NONE in the property means that no window is active, which callers see as nullopt.
    if (!active || active->empty() || (*active)[0] == XCB_NONE) return std::nullopt;
    return (*active)[0];
}

std::optional<std::int32_t> pid(const X11Connection& c, xcb_window_t window) {
    // The extension data belongs to the xcb connection and must not be freed.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c.xcb(), &xcb_res_id);
    if (res && res->present) {
        X11ErrorTrap trap(c.xcb(), c.log(), "query client pid");
        // Any resource of a client identifies it, so the window id is enough. The server answers
        // from its own knowledge of the connection, so this works for clients that never set
        // _NET_WM_PID.
        xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        auto reply = trap.reply(xcb_res_query_client_ids_reply, xcb_res_query_client_ids(c.xcb(), 1, &spec));
        if (reply) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
                if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
                if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
                std::uint32_t value = *xcb_res_client_id_value_value(it.data);
                // A zero is passed over; when no id yields a value, control drops to the property
                // below.
                if (value > 0) return static_cast<std::int32_t>(value);
            }
        }
    }
    // The client writes this property itself, so it is asked only after the server gave no pid.
    auto property = cardinals(c, window, c.atoms().wmPid, XCB_ATOM_CARDINAL);
    if (!property || property->empty() || (*property)[0] == 0) return std::nullopt;
    return static_cast<std::int32_t>((*property)[0]);
}

std::vector<std::optional<std::int32_t>> pids(const X11Connection& c, const std::vector<xcb_window_t>& windows) {
    // One slot per window, all empty at first; the index ties a result to its window throughout.
    std::vector<std::optional<std::int32_t>> out(windows.size());
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c.xcb(), &xcb_res_id);
    if (res && res->present && !windows.empty()) {
        X11ErrorTrap trap(c.xcb(), c.log(), "query client pids");
        std::vector<xcb_res_client_id_spec_t> specs;
        for (xcb_window_t w : windows) specs.push_back({w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
        auto reply = trap.reply(xcb_res_query_client_ids_reply,
                                xcb_res_query_client_ids(c.xcb(), static_cast<std::uint32_t>(specs.size()), specs.data()));
        if (reply) {
            // Each id names the resource it was asked for, so answers are matched by window.
            for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem; xcb_res_client_id_value_next(&it)) {
                if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
                if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
                std::uint32_t value = *xcb_res_client_id_value_value(it.data);
                for (std::size_t i = 0; i < windows.size(); ++i) {
                    // The loop goes on after a match, so a window listed twice gets its pid in
                    // both slots.
                    if (windows[i] == it.data->spec.client && value > 0) out[i] = static_cast<std::int32_t>(value);
                }
            }
        }
    }
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Windows still without an answer are asked one by one, each at the cost of further round
        // trips; pid() tries X-Resource again before _NET_WM_PID.
        if (!out[i]) out[i] = pid(c, windows[i]);
    }
    return out;
}

void sendRootMessage(const X11Connection& c, xcb_window_t window, xcb_atom_t type, std::uint32_t d0,
                     std::uint32_t d1, std::uint32_t d2, std::uint32_t d3, std::uint32_t d4) {
    xcb_client_message_event_t event;
    // Clears the fields not set below, so no leftover stack bytes go out with the event.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    // This is the window the message is about; the destination is the root, given to
    // xcb_send_event.
    event.window = window;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    // The manager holds SubstructureRedirect on the root, and sending with these masks is how the
    // event reaches it.
    xcb_send_event(c.xcb(), 0, c.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests; without a flush the message could wait until something else sends the
    // buffer.
    c.flush();
}

void activate(const X11Connection& c, xcb_window_t window) {
    c.noteActivation(window);
    // After the source and the time stamp comes the requestor's own active window; XCB_NONE says
    // it has none.
    sendRootMessage(c, window, c.atoms().activeWindow, 2, c.userTime(), XCB_NONE);
}

void minimize(const X11Connection& c, xcb_window_t window) {
    sendRootMessage(c, window, c.atoms().wmChangeState, XCB_ICCCM_WM_STATE_ICONIC);
}

void changeState(const X11Connection& c, xcb_window_t window, bool add, xcb_atom_t first, xcb_atom_t second) {
    // The first value is the action, 1 to add and 0 to remove; the last, 2, is the source, a
    // pager. Two atoms in one message let the manager change both together, such as the two
    // directions of maximizing; XCB_NONE as the second leaves just one.
    sendRootMessage(c, window, c.atoms().netWmState, add ? 1 : 0, first, second, 2);
}

}  // namespace X11Windows

}  // namespace qb::x11
