// The port keeps plain pointers to its taps: a tap removes itself when destroyed, and the
// owner destroys taps before the port.
#include "platform/x11/X11KeyTapPort.h"

#include <algorithm>

#include <xcb/xinput.h>

#include "core/base/QuillbayError.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11EventTap.h"
#include "platform/x11/X11Session.h"

namespace qb::x11 {

// Creates key taps and lets one poll loop serve all their connections. createTap() asks
// canListen() first, then gives the caller ownership of the tap and keeps only its address in
// taps_, which fileDescriptors() and dispatchPending() walk. createTap() and forget() call
// sourcesChanged_ after they have changed the list, so a callback that reads fileDescriptors()
// gets the new set.
X11KeyTapPort::X11KeyTapPort(X11Connection& main, const char* displayName)
    : main_(main), displayName_(displayName ? displayName : ""), hasDisplayName_(displayName && *displayName) {}

X11KeyTapPort::~X11KeyTapPort() = default;

bool X11KeyTapPort::canListen() {
    if (X11Session::isWayland()) return false;
    // This reply belongs to xcb's own cache and must not be freed.
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(main_.xcb(), &xcb_input_id);
    if (!xinput || !xinput->present) return false;
    X11ErrorTrap trap(main_.xcb(), main_.log(), "query XInput version");
    // The server answers with the version it will speak to this client, so 2.0 passes too; a
    // failed request leaves no reply and counts as no.
    auto version = trap.reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(main_.xcb(), 2, 2));
    return version && version->major_version >= 2;
}

std::unique_ptr<port::EventTap> X11KeyTapPort::createTap(port::TapCallback callback) {
    if (!canListen()) return nullptr;
    try {
        auto tap = std::make_unique<X11EventTap>(*this, main_, hasDisplayName_ ? displayName_.c_str() : nullptr,
                                                 std::move(callback));
        // Listed only once construction has succeeded, so a tap that threw leaves no pointer
        // behind.
        taps_.push_back(tap.get());
        if (sourcesChanged_) sourcesChanged_();
        return tap;
    } catch (const QuillbayError& error) {
        main_.log().log("X11", std::string("key tap not created: ") + error.what());
        return nullptr;
    }
}

std::vector<int> X11KeyTapPort::fileDescriptors() {
    std::vector<int> out;
    for (X11EventTap* tap : taps_) out.push_back(tap->connection().fileDescriptor());
    return out;
}

int X11KeyTapPort::dispatchPending() {
    int handled = 0;
    // A callback may destroy a tap (and so shrink the list): walk a copy, skipping the gone.
    std::vector<X11EventTap*> snapshot = taps_;
    for (X11EventTap* tap : snapshot) {
        // Compares addresses only, since the pointer may already dangle. A tap added during the
        // walk is not in the copy.
        if (std::find(taps_.begin(), taps_.end(), tap) == taps_.end()) continue;
        handled += tap->connection().dispatchPending();
    }
    return handled;
}

void X11KeyTapPort::forget(X11EventTap* tap) {
    taps_.erase(std::remove(taps_.begin(), taps_.end(), tap), taps_.end());
    if (sourcesChanged_) sourcesChanged_();
}

}  // namespace qb::x11
