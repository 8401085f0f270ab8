// What the backend last read of each client window and of the window manager's lists on the
// root, kept until an X event says it changed. A desktop at rest then costs no window reads:
// a census is a handful of requests instead of a dozen per window.
//
// The cache has an X connection of its own, on which it selects the events that announce
// every change to what it keeps:
//  - PropertyNotify on a client: the window's properties (and the cached property) are read
//    again; on the root: the root property goes;
//  - ConfigureNotify of the client or of its frame (the top-level window a reparenting manager
//    put it in; SubstructureNotify on the root): its geometry is read again;
//  - ReparentNotify: the frame is looked up again; DestroyNotify: the window is forgotten;
//  - RandR's notifications and a ConfigureNotify of the root (a monitor set, a mode or the
//    root's size changed): the screen generation moves on.
// Reads and events travel on that one connection, so a reply already reflects every change
// whose event comes before it. Every answer first takes in the events already queued, and
// the events waiting on the socket unless it was read less than a millisecond before (a read
// per answer would cost a system call each); sync() makes a round trip and takes in
// everything, so a listing that starts with it sees every change the server made before it. Writes go to the window manager over other connections; the writer
// calls invalidate() so the next read asks the server.
//
// All members are safe to call from any thread (one lock).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "platform/ports/LogPort.h"
#include "platform/x11/X11Window.h"

namespace qb::x11 {

class X11Connection;

class X11WindowCache {
public:
    // Connects to `displayName` ("" for $DISPLAY) and selects the root's property and
    // substructure events. Throws QuillbayError (unavailable) when no X server answers.
    X11WindowCache(const std::string& displayName, port::LogPort& log);
    ~X11WindowCache();

    X11WindowCache(const X11WindowCache&) = delete;
    X11WindowCache& operator=(const X11WindowCache&) = delete;

    // One round trip, then every event received: afterwards the cache has seen every change
    // the server made before the call.
    void sync();

    // X11Window::read of the window, from the cache unless an event since said it changed;
    // null when the window is gone. The record is shared and never changes.
    std::shared_ptr<const X11Window> window(xcb_window_t id);

    // window() of each window of stackedFrontToBack() that is not gone, front to back. Kept
    // as one list until anything it holds may have changed.
    using WindowList = std::vector<std::shared_ptr<const X11Window>>;
    std::shared_ptr<const WindowList> stackedWindows();

    // window(), but a frame that changed since it was read is not read again: for a writer,
    // which needs the window's state and decorations, not where it is. While another thread
    // holds the cache (a read waiting on the server), the last record whose properties no
    // event has called into question since, without waiting.
    std::shared_ptr<const X11Window> windowForWrite(xcb_window_t id);

    // X11Windows::cardinals of a client window's property, kept per window and property.
    std::optional<std::vector<std::uint32_t>> property(xcb_window_t id, xcb_atom_t property, xcb_atom_t type);

    // X11ProcessInfo::programNames of the process, read once while it has windows here: a
    // census at rest reads nothing from /proc. Empty for pid 0.
    std::vector<std::string> programNames(std::int32_t pid);
    // window(id)->identity() with programNames of its pid; nullopt when the window is gone.
    std::optional<WindowIdentity> identity(xcb_window_t id);

    // The root's _NET_CLIENT_LIST (mapping order), _NET_CLIENT_LIST_STACKING front to back,
    // _NET_ACTIVE_WINDOW and _NET_CURRENT_DESKTOP, as X11Windows reads them.
    std::vector<xcb_window_t> clients();
    std::vector<xcb_window_t> frontToBack();
    // X11Windows::stackedFrontToBack: without a stacking list, the client list reversed;
    // nullopt without either.
    std::optional<std::vector<xcb_window_t>> stackedFrontToBack();
    std::optional<xcb_window_t> activeWindow();
    std::optional<std::uint32_t> currentDesktop();

    // X11Windows::cardinals of a property of the root, kept until a PropertyNotify.
    std::optional<std::vector<std::uint32_t>> rootCardinals(xcb_atom_t property, xcb_atom_t type);

    // X11Windows::windowManagerPresent from what is kept: the root's _NET_SUPPORTING_WM_CHECK
    // and the check window's own, each read again only after an event says it changed (or
    // that the check window is gone).
    bool windowManagerPresent();

    // A number that changes whenever the monitors, their modes or the root's size may have:
    // a RandR notification or a ConfigureNotify of the root. Equal numbers on either side of
    // a sync() mean the screens read before are still current.
    std::uint64_t screenGeneration();

    // Counts the events and writes that may have changed a kept window or the lists of the
    // root; equal counts mean every answer since is the same. Call sync() first to take in
    // every change made before; without it, the count covers the events received so far (no
    // request).
    std::uint64_t changeCount();

    // The window's next read goes to the server (after a write to it); invalidateGeometry
    // only for its frame (after a move or a resize).
    void invalidate(xcb_window_t id);
    void invalidateGeometry(xcb_window_t id);

    // The cache's own connection (for counting its requests).
    X11Connection& connection() { return *connection_; }

private:
    struct Entry {
        std::shared_ptr<const X11Window> window;  // null: gone when last read
        bool properties = false;          // `window` is current but for the geometry
        bool geometry = false;            // `window->clientFrame` is current
        bool selected = false;            // its events are selected
        xcb_window_t frame = XCB_NONE;    // its top-level window; XCB_NONE: not looked up yet
        std::map<std::pair<xcb_atom_t, xcb_atom_t>, std::optional<std::vector<std::uint32_t>>> cardinals;
    };

    // Takes in queued events, and those on the socket when `read` or a millisecond passed.
    void pump(bool read = false);
    void handle(const xcb_generic_event_t& event);
    void changedGeometry(xcb_window_t window);
    void forget(xcb_window_t window);
    Entry& entry(xcb_window_t id);
    std::shared_ptr<const X11Window> windowLocked(xcb_window_t id);
    std::optional<std::vector<xcb_window_t>> stackedLocked();
    // Keeps the record for windowForWrite; null: none (properties to be read again, gone).
    void publish(xcb_window_t id, std::shared_ptr<const X11Window> record);
    xcb_window_t topLevel(xcb_window_t id);
    std::optional<port::Rect> readClientFrame(xcb_window_t id);
    std::optional<std::vector<std::uint32_t>> rootProperty(xcb_atom_t property, xcb_atom_t type);
    std::optional<std::vector<std::uint32_t>> propertyLocked(xcb_window_t id, xcb_atom_t property, xcb_atom_t type);

    std::unique_ptr<X11Connection> connection_;
    std::mutex lock_;
    std::unordered_map<xcb_window_t, Entry> entries_;
    std::unordered_map<xcb_window_t, xcb_window_t> clientOfFrame_;
    std::map<xcb_atom_t, std::optional<std::vector<std::uint32_t>>> root_;
    std::chrono::steady_clock::time_point lastRead_{};
    std::uint64_t screenGeneration_ = 0;
    // Counts what may have changed a kept window or the stacking list: the list below was
    // built at `stackedAt_`.
    std::uint64_t changes_ = 0;
    std::uint64_t stackedAt_ = 0;
    std::shared_ptr<const WindowList> stacked_;
    // The records of windows whose properties are current, behind a lock of their own that is
    // never held across a request.
    std::mutex publishedLock_;
    std::unordered_map<xcb_window_t, std::shared_ptr<const X11Window>> published_;
    // Program names by pid, dropped with the last window of the process.
    std::unordered_map<std::int32_t, std::vector<std::string>> programs_;
    std::uint8_t randrEvents_ = 0;  // RandR's first event code; 0 without RandR
};

}  // namespace qb::x11
