// The connection and its event pump. Listeners are copied before each event so a listener
// can add or remove listeners (a tap created from a hot-key handler) without invalidating
// the iteration.
#include "platform/x11/X11Connection.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/QuillbayError.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11 {

namespace {

// Calls each listener of a copy of `listeners`, skipping one removed since the copy was made.
template <typename Listeners, typename Call>
void callEach(std::mutex& lock, const Listeners& listeners, Call call) {
    // The copy holds shared pointers, so a listener that removes itself stays alive until its call
    // returns.
    std::vector<std::pair<int, typename Listeners::mapped_type>> snapshot;
    {
        std::lock_guard guard(lock);
        snapshot.assign(listeners.begin(), listeners.end());
    }
    for (const auto& [id, listener] : snapshot) {
        {
            // The lock covers only this lookup. The mutex is not recursive, so holding it during
            // the call would deadlock a listener that adds or removes one.
            std::lock_guard guard(lock);
            if (!listeners.count(id)) continue;
        }
        call(*listener);
    }
}

}  // namespace

X11Connection::X11Connection(const char* displayName, port::LogPort& log) : log_(log) {
    int screenNumber = 0;  // the default screen's number, set by xcb_connect
    // An empty name becomes null, which makes xcb_connect read DISPLAY itself.
    const char* name = (displayName && *displayName) ? displayName : nullptr;
    if (name) {
        displayName_ = name;
    } else if (const char* environment = std::getenv("DISPLAY")) {
        displayName_ = environment;
    }
    connection_ = xcb_connect(name, &screenNumber);
    // xcb_connect reports failure through an error state on a non-null connection, which still has
    // to be disconnected.
    if (!connection_ || xcb_connection_has_error(connection_)) {
        if (connection_) xcb_disconnect(connection_);
        throw QuillbayError::unavailable("Cannot connect to the X server.");
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Steps to the default screen: number 0 stays on the first, number 1 steps once. Running out
    // of screens leaves rem at 0.
    for (int i = 0; it.rem && i < screenNumber; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        // The destructor does not run when a constructor throws, so the connection is closed here.
        xcb_disconnect(connection_);
        throw QuillbayError::unavailable("The X server has no screen.");
    }
    screen_ = it.data;
    screenNumber_ = screenNumber;
    atoms_ = X11Atoms::intern(connection_);
}

X11Connection::~X11Connection() {
    // Members are destroyed only after this body, so without the reset the cache would outlive
    // this connection.
    cache_.reset();
    xcb_disconnect(connection_);
}

X11WindowCache& X11Connection::windows() {
    // If the cache constructor throws, the once flag stays unset and the next call tries again.
    std::call_once(cacheMade_, [this] { cache_ = std::make_unique<X11WindowCache>(displayName_, log_); });
    return *cache_;
}

int X11Connection::fileDescriptor() const { return xcb_get_file_descriptor(connection_); }

bool X11Connection::broken() const { return xcb_connection_has_error(connection_) != 0; }

int X11Connection::dispatchPending() {
    int handled = 0;
    // A null event ends the loop, both when nothing is waiting and when the connection has failed;
    // broken() tells the two apart.
    while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        ++handled;
        // Response type 0 marks an error, not an event. It is counted as handled, so a burst of
        // errors alone still runs the drained listeners.
        if (event->response_type == 0) {
            const auto& error = *reinterpret_cast<const xcb_generic_error_t*>(event.get());
            log_.log("X11", X11ErrorTrap::describe(error, "an unchecked request"));
            continue;
        }
        callEach(listenersLock_, listeners_, [&](const Listener& listener) { listener(*event); });
    }
    // Work a burst asks for once (a keymap read again) waits until the burst is handled.
    if (handled > 0) callEach(listenersLock_, drainedListeners_, [](const std::function<void()>& listener) { listener(); });
    return handled;
}

int X11Connection::addListener(Listener listener) {
    std::lock_guard guard(listenersLock_);
    // Both maps draw ids from one counter, so an id is in at most one of them and removeListener
    // can erase it from both.
    int id = nextListener_++;
    listeners_[id] = std::make_shared<Listener>(std::move(listener));
    return id;
}

int X11Connection::addDrainedListener(std::function<void()> listener) {
    std::lock_guard guard(listenersLock_);
    int id = nextListener_++;
    drainedListeners_[id] = std::make_shared<std::function<void()>>(std::move(listener));
    return id;
}

void X11Connection::removeListener(int id) {
    std::lock_guard guard(listenersLock_);
    listeners_.erase(id);
    drainedListeners_.erase(id);
}

void X11Connection::noteActivation(xcb_window_t window) const {
    std::lock_guard guard(activationLock_);
    activated_ = window;
    activatedAt_ = std::chrono::steady_clock::now();
}

std::optional<xcb_window_t> X11Connection::recentActivation() const {
    constexpr auto fresh = std::chrono::seconds(1);
    std::lock_guard guard(activationLock_);
    // A request noted at 0 s is returned at 0.9 s but no longer at exactly 1 s. Reading does not
    // clear it, and the steady clock keeps wall-clock changes from altering its age.
    if (activated_ == XCB_NONE || std::chrono::steady_clock::now() - activatedAt_ >= fresh) return std::nullopt;
    return activated_;
}

void X11Connection::noteUserTime(xcb_timestamp_t time) {
    // XCB_CURRENT_TIME is no real stamp, so it must not replace one already stored.
    if (time != XCB_CURRENT_TIME) userTime_.store(time);
}

void X11Connection::flush() const { xcb_flush(connection_); }

}  // namespace qb::x11
