// The list is a property "_QUILLBAY_GRABS" of type CARDINAL/32 on the app's window: keycode and
// modifiers in turn. Nothing is left behind by an app that crashed: its window goes with its
// connection, and with it the list.
#include "platform/x11/X11QuillbayGrabs.h"

#include <cstdlib>

#include "platform/x11/X11Reply.h"

namespace qb::x11 {

namespace {
constexpr std::uint32_t longestList = 4096;  // in 32-bit units: far more than the chords in force
}  // namespace

X11QuillbayGrabs::X11QuillbayGrabs(X11Connection& connection)
    : connection_(connection), atom_(connection.atoms().quillbayGrabs) {
    xcb_connection_t* c = connection_.xcb();
    window_ = xcb_generate_id(c);
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, connection_.root(), -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    publish({});
}

X11QuillbayGrabs::~X11QuillbayGrabs() {
    xcb_destroy_window(connection_.xcb(), window_);
    connection_.flush();
}

void X11QuillbayGrabs::publish(const std::vector<Grab>& grabs) {
    if (atom_ == XCB_NONE) return;
    std::vector<std::uint32_t> values;
    for (const Grab& grab : grabs) {
        values.push_back(grab.keycode);
        values.push_back(grab.modifiers);
    }
    // Waited for: the list is on the server before the grab is told done, so another app that
    // is refused the chord next finds it there (a flush alone may still be on its way).
    const auto cookie = xcb_change_property_checked(connection_.xcb(), XCB_PROP_MODE_REPLACE, window_, atom_,
                                                    XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(values.size()),
                                                    values.data());
    std::free(xcb_request_check(connection_.xcb(), cookie));
}

bool X11QuillbayGrabs::heldByAnother(Grab grab) const {
    if (atom_ == XCB_NONE) return false;
    xcb_connection_t* c = connection_.xcb();
    XReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, connection_.root()), nullptr)};
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // All asked at once, then the answers read: one wait for the lot.
    std::vector<xcb_get_property_cookie_t> asked;
    asked.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        asked.push_back(xcb_get_property(c, 0, children[i], atom_, XCB_ATOM_CARDINAL, 0, longestList));
    }
    bool held = false;
    for (int i = 0; i < count; ++i) {
        // A window gone in between answers with an error, which is no list.
        xcb_generic_error_t* error = nullptr;
        XReply<xcb_get_property_reply_t> list{xcb_get_property_reply(c, asked[static_cast<std::size_t>(i)], &error)};
        std::free(error);
        if (held || children[i] == window_ || !list || list->format != 32) continue;
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(list.get()));
        const int length = xcb_get_property_value_length(list.get()) / 4;
        for (int v = 0; v + 1 < length && !held; v += 2) {
            held = values[v] == grab.keycode && values[v + 1] == grab.modifiers;
        }
    }
    return held;
}

}  // namespace qb::x11
