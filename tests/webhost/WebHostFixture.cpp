// The web-host fixture's reads of the X server; see WebHostFixture.h.
#include "WebHostFixture.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <set>
#include <string>

#include "WmRequests.h"
#include "platform/ports/LogPort.h"
#include "platform/x11/X11Connection.h"

namespace qb::webhost::test {

// Asks the X server directly, over the test server's shared connection, where a window sits and
// what state its manager gave it. xFrame does the geometry work; outerFrame and framedOuter narrow
// its result, while maximizedWays reads the state property separately. X errors are dropped, so a
// null reply is the one sign of failure and ends in an empty or zero result. Each reply is a
// separate round trip and its own snapshot, so after a change call syncWithManager or poll before
// relying on the values.
std::optional<XFrame> xFrame(unsigned long windowId) {
    x11test::X11TestServer* server = x11test::X11TestServer::shared();
    if (server == nullptr) return std::nullopt;
    xcb_connection_t* c = server->keeper();
    const auto id = static_cast<xcb_window_t>(windowId);
    const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    // Without geometry the root stays XCB_NONE, the translation below fails too, and the result is
    // nothing.
    const xcb_window_t root = geometry != nullptr ? geometry->root : XCB_NONE;
    xcb_translate_coordinates_reply_t* origin =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
    xcb_get_property_reply_t* extents =
        atom == nullptr ? nullptr
                        : xcb_get_property_reply(c, xcb_get_property(c, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<XFrame> frame;
    // KWin sets no extents at all on a window it draws no frame for, and Metacity leaves the old
    // ones on a window it no longer frames (it stays a child of the root): a frame of none.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, id), nullptr);
    const bool unframed = tree != nullptr && tree->parent == root;
    std::free(tree);
    // A reply of type XCB_NONE means the property does not exist on the window, which differs from
    // a failed request (null).
    const bool none = extents != nullptr && (extents->type == XCB_NONE || unframed);
    // With a frame, exactly four 32-bit values (16 bytes) must be present before e[0] to e[3] may
    // be read.
    if (geometry != nullptr && origin != nullptr && extents != nullptr &&
        (none || (extents->format == 32 && xcb_get_property_value_length(extents) == 16))) {
        static constexpr std::uint32_t zero[4] = {0, 0, 0, 0};
        const auto* e = none ? zero : static_cast<const std::uint32_t*>(xcb_get_property_value(extents));  // left, right, top, bottom
        // The property's order is left, right, top, bottom, but QMargins takes left, top, right,
        // bottom, hence the swapped indexes. A client of 800x600 at (100, 130) with values 4, 4,
        // 30, 4 gives an outer frame of 808x634 at (96, 100).
        const QMargins extents{static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]), static_cast<int>(e[3])};
        frame = XFrame{QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height).marginsAdded(extents), extents};
    }
    std::free(atom);
    std::free(geometry);
    std::free(origin);
    std::free(extents);
    return frame;
}

std::optional<QRect> framedOuter(unsigned long windowId) {
    const std::optional<XFrame> frame = xFrame(windowId);
    // A frame of none also has a value in xFrame, so the top margin tells a framed window from a
    // bare one.
    return frame && frame->extents.top() > 0 ? std::optional<QRect>(frame->outer) : std::nullopt;
}

std::size_t maximizedWays(unsigned long windowId) {
    x11test::X11TestServer* server = x11test::X11TestServer::shared();
    std::set<std::string> states;
    if (server == nullptr) return 0;
    xcb_connection_t* c = server->keeper();
    const char name[] = "_NET_WM_STATE";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    xcb_get_property_reply_t* reply =
        atom == nullptr ? nullptr
                        : xcb_get_property_reply(c, xcb_get_property(c, 0, static_cast<xcb_window_t>(windowId),
                                                                     atom->atom, XCB_ATOM_ATOM, 0, 64),
                                                 nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes and an atom takes four.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) {
            xcb_get_atom_name_reply_t* named = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (named == nullptr) continue;
            const std::string full(xcb_get_atom_name_name(named), static_cast<std::size_t>(xcb_get_atom_name_name_length(named)));
            // The prefix is 14 characters long, so _NET_WM_STATE_MAXIMIZED_VERT is kept as
            // MAXIMIZED_VERT.
            states.insert(full.rfind("_NET_WM_STATE_", 0) == 0 ? full.substr(14) : full);
            std::free(named);
        }
    }
    std::free(atom);
    std::free(reply);
    // A set counts each name as 0 or 1, so a repeated atom cannot push the sum past 2.
    return states.count("MAXIMIZED_VERT") + states.count("MAXIMIZED_HORZ");
}

bool syncWithManager() {
    struct Quiet : port::LogPort {
        void log(std::string_view, std::string_view) override {}
    };
    static Quiet quiet;
    // One connection serves all calls. It is declared after the log port it is given, so it is
    // destroyed first.
    static x11::X11Connection connection(nullptr, quiet);
    const x11test::ManagerBarrier barrier(connection);
    return waitUntil([&] { return barrier.answered(); }, 10000);
}

std::optional<QRect> outerFrame(unsigned long windowId) {
    const std::optional<XFrame> frame = xFrame(windowId);
    return frame ? std::optional<QRect>(frame->outer) : std::nullopt;
}

std::optional<QRect> outerFrame(const QWidget* window) {
    // Checked first because winId() would create a native window for a widget that has none yet.
    return window->windowHandle() != nullptr ? outerFrame(window->winId()) : std::nullopt;
}

}  // namespace qb::webhost::test
