// One connection to the X server: its screen, atoms and an event pump. The pump is driven
// from outside — a socket notifier on fileDescriptor() or a poll loop — by calling
// dispatchPending() whenever the descriptor is readable.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <xcb/xcb.h>

#include "platform/ports/LogPort.h"
#include "platform/x11/X11Atoms.h"

namespace qb::x11 {

class X11WindowCache;

class X11Connection {
public:
    using Listener = std::function<void(const xcb_generic_event_t& event)>;

    // Connects to `displayName` (nullptr or "" means $DISPLAY) and uses its default screen.
    // Throws QuillbayError (unavailable) when no X server answers.
    X11Connection(const char* displayName, port::LogPort& log);
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    const X11Atoms& atoms() const { return atoms_; }
    port::LogPort& log() const { return log_; }

    // Readable whenever events may be waiting.
    int fileDescriptor() const;
    // True once the server closed the connection; every later request fails quietly.
    bool broken() const;

    // Hands every event already received to the listeners, in order, on the calling thread;
    // X errors that arrive as events (from unchecked requests) go to the log. Returns the
    // number of events handled.
    int dispatchPending();

    // Listeners may be added and removed from inside a listener; a removed one is not called
    // again. Returns the id for removeListener.
    int addListener(Listener listener);
    // Called once dispatchPending() has handed out every event received, when it handled any:
    // work that a burst of events asks for once is done here. Removed with removeListener.
    int addDrainedListener(std::function<void()> listener);
    void removeListener(int id);

    // Whether another client sent the event (XSendEvent): any client on the display may forge
    // one, so it is never a key press, a release or a keyboard change.
    static bool sentByClient(const xcb_generic_event_t& event) { return (event.response_type & 0x80) != 0; }

    // The time stamp of the latest user input seen (key events); focus requests carry it so
    // the window manager treats them as the user's. XCB_CURRENT_TIME before any input.
    void noteUserTime(xcb_timestamp_t time);
    xcb_timestamp_t userTime() const { return userTime_.load(); }

    // The window we last asked the manager to activate, while the request is fresh (under a
    // second old): the manager may not have handled it yet, so the stacking order and the
    // active window can still show what it is about to cover.
    void noteActivation(xcb_window_t window) const;
    std::optional<xcb_window_t> recentActivation() const;

    void flush() const;

    // The window cache, on a connection of its own to the same display; made on first use
    // (thread-safe). Throws as the constructor when the server went away meanwhile.
    X11WindowCache& windows();

private:
    std::string displayName_;  // as connected: the name given, else $DISPLAY then
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    X11Atoms atoms_;
    port::LogPort& log_;
    std::mutex listenersLock_;
    std::map<int, std::shared_ptr<Listener>> listeners_;
    std::map<int, std::shared_ptr<std::function<void()>>> drainedListeners_;
    int nextListener_ = 1;
    std::atomic<xcb_timestamp_t> userTime_{XCB_CURRENT_TIME};
    mutable std::mutex activationLock_;
    mutable xcb_window_t activated_ = XCB_NONE;
    mutable std::chrono::steady_clock::time_point activatedAt_;
    std::once_flag cacheMade_;
    std::unique_ptr<X11WindowCache> cache_;
};

}  // namespace qb::x11
