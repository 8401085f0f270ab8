// Reads come from the connection's window cache, which X events keep current: the window
// manager moves, restacks and closes windows behind our back. Writes invalidate what they
// change, and the polls that wait for the manager read the server directly.
#include "platform/x11/X11Accessibility.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>

#include <poll.h>

#include "platform/ports/AxNames.h"
#include "platform/x11/X11Elements.h"
#include "platform/x11/X11Session.h"
#include "platform/x11/X11WindowCache.h"

namespace qb::x11 {

using port::AxError;
using port::AxValue;
using X11Elements::Kind;

namespace {

// Presents X11 windows and processes as accessibility elements. An element carries a kind and an
// id, and each call first branches on the kind, then looks the window up again by id, so a closed
// window shows up as an invalid element. Reads are answered from cached window records. Writes
// become requests to the window manager, and success means that the request was sent, not that the
// manager has carried it out; afterwards the cached record is invalidated so that a later read
// fetches the new state.
AxError answer(AxValue& out, AxValue value) {
    out = std::move(value);
    return AxError::success;
}

// Signal 0 delivers nothing and only tests for existence; EPERM means that the process exists but
// belongs to another user. The check for a positive pid matters because kill gives zero and
// negative numbers a meaning of their own, as process groups.
bool processAlive(std::int32_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// _NET_MOVERESIZE_WINDOW's first word: gravity NorthWest, which fields are present, and
// source 2 (a pager acting for the user).
constexpr std::uint32_t northWest = 1;
// Together with gravity and source, a request for all four fields has the flags 1 + 0xF00 + 0x2000
// = 0x2F01.
constexpr std::uint32_t hasX = 1u << 8, hasY = 1u << 9, hasWidth = 1u << 10, hasHeight = 1u << 11;
constexpr std::uint32_t sourcePager = 2u << 12;

std::uint32_t coordinate(double value) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value))); }

}  // namespace

bool X11Accessibility::isProcessTrusted() {
    // There is no permission to ask for on X11: what counts is an X session with a window manager
    // that can act on the requests.
    return !X11Session::isWayland() && connection_.windows().windowManagerPresent();
}

bool X11Accessibility::waylandSession() { return X11Session::isWayland(); }

port::AxElement X11Accessibility::systemWide() { return X11Elements::systemWide(); }

port::AxElement X11Accessibility::application(std::int32_t pid) { return X11Elements::application(pid); }

AxError X11Accessibility::copyAttribute(port::AxElement element, std::string_view name, AxValue& out) {
    // The output is emptied here and again on failure at the end, so a caller never sees an old or
    // half-written value beside an error.
    out = std::monostate{};
    AxError result = AxError::invalidElement;
    switch (X11Elements::kindOf(element)) {
        case Kind::systemWide: {
            if (name != port::ax::focusedWindow && name != "AXFocusedApplication") {
                result = AxError::attributeUnsupported;
                break;
            }
            // The focus is what a chord acts on: one round trip makes sure the cache has seen
            // every change of it the server made before.
            X11WindowCache& cache = connection_.windows();
            cache.sync();
            auto active = cache.activeWindow();
            auto activeWindow = active ? cache.window(*active) : nullptr;
            auto pid = activeWindow ? activeWindow->pid : std::nullopt;
            // The active window must be known to the cache and have a pid. Otherwise both names
            // answer noValue, even the focused window, which would not itself need the pid.
            if (!active || !pid) {
                result = AxError::noValue;
            } else if (name == port::ax::focusedWindow) {
                result = answer(out, X11Elements::window(*active));
            } else {
                result = answer(out, X11Elements::application(*pid));
            }
            break;
        }
        case Kind::application: result = readApplication(static_cast<std::int32_t>(X11Elements::idOf(element)), name, out); break;
        case Kind::window: {
            auto window = connection_.windows().window(X11Elements::idOf(element));
            result = window ? readWindow(*window, name, out) : AxError::invalidElement;
            break;
        }
        case Kind::closeButton: {
            auto window = connection_.windows().window(X11Elements::idOf(element));
            // The button has no record of its own and lives as long as its window. Once that is
            // gone, the initial invalidElement stands.
            if (!window) break;
            if (name == port::ax::role) {
                result = answer(out, std::string(port::ax::roleButton));
            } else if (name == port::ax::subrole) {
                result = answer(out, std::string(port::ax::subroleCloseButton));
            } else {
                result = AxError::attributeUnsupported;
            }
            break;
        }
        case Kind::none: break;
    }
    if (result != AxError::success) out = std::monostate{};
    return result;
}

AxError X11Accessibility::readWindow(const X11Window& window, std::string_view name, AxValue& out) {
    const X11Atoms& atoms = connection_.atoms();
    if (name == port::ax::position) return answer(out, window.outerFrame().origin());
    if (name == port::ax::size) return answer(out, window.outerFrame().size());
    if (name == port::ax::role) return answer(out, std::string(port::ax::roleWindow));
    if (name == port::ax::subrole) return answer(out, std::string(window.subrole(atoms, hasParent(window))));
    if (name == port::ax::minimized) return answer(out, window.hasState(atoms.stateHidden));
    if (name == port::ax::fullScreen) return answer(out, window.hasState(atoms.stateFullscreen));
    if (name == port::ax::title) {
        if (!window.title) return AxError::noValue;
        return answer(out, *window.title);
    }
    if (name == port::ax::closeButton) return answer(out, X11Elements::closeButton(window.id));
    if (name == port::ax::main) {
        if (!window.pid) return answer(out, false);
        // The main window is the front-most one of the process that is not hidden, so at most one
        // window per process answers true. With A hidden, then B and C, only B is main. A window
        // without a pid cannot be compared with siblings and answers false.
        for (const auto& sibling : windowsOf(*window.pid)) {
            if (sibling->hasState(atoms.stateHidden)) continue;
            return answer(out, sibling->id == window.id);
        }
        return answer(out, false);
    }
    return AxError::attributeUnsupported;
}

bool X11Accessibility::hasParent(const X11Window& window) {
    // Qt names its own unmapped group leader for a dialog without a parent, and ICCCM's
    // "transient for the group" names None or the root: none of them is a window shown.
    const xcb_window_t parent = window.transientFor;
    if (parent == XCB_NONE || parent == connection_.root()) return false;
    const std::vector<xcb_window_t> clients = connection_.windows().clients();
    return std::find(clients.begin(), clients.end(), parent) != clients.end();
}

// Keeps the stacking order of the cache, front-most first, which the main window, the focused
// window and the window list depend on. Windows without a pid match no process. The shared
// pointers keep the records alive while the caller uses them.
std::vector<std::shared_ptr<const X11Window>> X11Accessibility::windowsOf(std::int32_t pid) {
    std::vector<std::shared_ptr<const X11Window>> out;
    for (const auto& window : *connection_.windows().stackedWindows()) {
        if (window->pid == pid) out.push_back(window);
    }
    return out;
}

AxError X11Accessibility::readApplication(std::int32_t pid, std::string_view name, AxValue& out) {
    // This and the role are answered before the process is looked at, so they give the same result
    // for a pid that has ended.
    if (name == port::ax::enhancedUserInterface) return AxError::attributeUnsupported;
    if (name == port::ax::role) return answer(out, std::string(port::ax::roleApplication));
    const auto windows = windowsOf(pid);
    // A process without windows is still a valid application and gets an empty window list. Only
    // when it has neither windows nor a living process does the read fail.
    if (windows.empty() && !processAlive(pid)) return AxError::cannotComplete;
    const X11Atoms& atoms = connection_.atoms();
    auto active = connection_.windows().activeWindow();
    if (name == port::ax::windows) {
        std::vector<port::AxElement> list;
        for (const auto& window : windows) list.push_back(X11Elements::window(window->id));
        return answer(out, std::move(list));
    }
    if (name == port::ax::focusedWindow) {
        // The active window when it is this application's, else its front-most shown window:
        // the one activating the application would focus.
        for (const auto& window : windows) {
            if (active && window->id == *active) return answer(out, X11Elements::window(window->id));
        }
        for (const auto& window : windows) {
            if (!window->hasState(atoms.stateHidden)) return answer(out, X11Elements::window(window->id));
        }
        return AxError::noValue;
    }
    if (name == port::ax::title) {
        // Takes the class of the front-most window that has one; the window titles are not used.
        for (const auto& window : windows) {
            if (!window->wmClass.empty()) return answer(out, window->wmClass);
        }
        return AxError::noValue;
    }
    if (name == "AXFrontmost") {
        bool front = std::any_of(windows.begin(), windows.end(),
                                 [&](const auto& w) { return active && w->id == *active; });
        return answer(out, front);
    }
    if (name == "AXHidden") {
        // all_of is true for an empty list, so without the first test an application that has no
        // windows would count as hidden.
        bool hidden = !windows.empty() && std::all_of(windows.begin(), windows.end(), [&](const auto& w) {
            return w->hasState(atoms.stateHidden);
        });
        return answer(out, hidden);
    }
    return AxError::attributeUnsupported;
}

AxError X11Accessibility::setAttribute(port::AxElement element, std::string_view name, const AxValue& value) {
    switch (X11Elements::kindOf(element)) {
        case Kind::window: {
            auto window = connection_.windows().windowForWrite(X11Elements::idOf(element));
            if (!window) return AxError::invalidElement;
            return writeWindow(*window, name, value);
        }
        case Kind::application: {
            // No attribute of an application can be written; the check only separates a process
            // that has ended from a name that is not supported.
            if (!processAlive(static_cast<std::int32_t>(X11Elements::idOf(element)))) return AxError::cannotComplete;
            return AxError::attributeUnsupported;
        }
        case Kind::systemWide:
        case Kind::closeButton: return AxError::attributeUnsupported;
        case Kind::none: break;
    }
    return AxError::invalidElement;
}

AxError X11Accessibility::writeWindow(const X11Window& window, std::string_view name, const AxValue& value) {
    const X11Atoms& atoms = connection_.atoms();
    const bool position = name == port::ax::position;
    const bool size = name == port::ax::size;
    if (position || size) {
        // The type of the value is checked before anything is sent, so a wrong one leaves the
        // window untouched.
        if (position && !std::holds_alternative<port::Point>(value)) return AxError::illegalArgument;
        if (size && !std::holds_alternative<port::Size>(value)) return AxError::illegalArgument;
        // The missing half stays nullopt, and moveResize then leaves its flags unset, so the
        // manager keeps the current size when only the position is written, and the reverse.
        if (position) return moveResize(window, std::get<port::Point>(value), std::nullopt);
        return moveResize(window, std::nullopt, std::get<port::Size>(value));
    }
    const bool minimized = name == port::ax::minimized;
    const bool fullScreen = name == port::ax::fullScreen;
    const bool main = name == port::ax::main;
    if (!minimized && !fullScreen && !main) return AxError::attributeUnsupported;
    if (!std::holds_alternative<bool>(value)) return AxError::illegalArgument;
    const bool on = std::get<bool>(value);
    if (minimized) {
        if (on) {
            X11Windows::minimize(connection_, window.id);
        } else {
            // Restoring a minimized window goes through the same activation as making it the main
            // window or raising it.
            X11Windows::activate(connection_, window.id);
        }
    } else if (fullScreen) {
        X11Windows::changeState(connection_, window.id, on, atoms.stateFullscreen);
    } else if (on) {
        X11Windows::activate(connection_, window.id);
    }
    connection_.windows().invalidate(window.id);
    return AxError::success;
}

// For windows sizeFirst has no effect. Other kinds of element go to the base class, which receives
// all the arguments.
AxError X11Accessibility::setFrame(port::AxElement element, port::Point position, port::Size size, bool sizeFirst) {
    if (X11Elements::kindOf(element) != Kind::window) return AccessibilityPort::setFrame(element, position, size, sizeFirst);
    // Position and size travel in one request: the manager moves and resizes at once, so the
    // order that keeps a window on screen between two writes does not arise.
    auto window = connection_.windows().windowForWrite(X11Elements::idOf(element));
    if (!window) return AxError::invalidElement;
    return moveResize(*window, position, size);
}

AxError X11Accessibility::moveResize(const X11Window& window, std::optional<port::Point> position,
                                     std::optional<port::Size> size) {
    const X11Atoms& atoms = connection_.atoms();
    // Points at the caller's record or at restored below. That one is declared at this level so
    // that it outlives the block which fills it.
    const X11Window* current = &window;
    std::optional<X11Window> restored;
    // Managers ignore geometry requests of maximized windows, and a maximized window may
    // wear thinner decorations: clear the state and take the extents it has afterwards.
    if (window.hasState(atoms.stateMaximizedVert) || window.hasState(atoms.stateMaximizedHorz)) {
        restored = unmaximize(window);
        if (!restored) return AxError::invalidElement;
        current = &*restored;
    }
    // A client-side decorated window's shadow lies outside what the user sees, so the
    // window reaches that far beyond the frame asked for.
    const FrameExtents& shadow = current->gtkExtents;
    std::uint32_t flags = northWest | sourcePager;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    if (position) {
        // With NorthWest gravity the manager places the frame's outer corner at x, y.
        flags |= hasX | hasY;
        // With a shadow of 26 on the left, a visible edge asked for at 100 is sent as 74. Without
        // client-side decoration the shadow is 0 and the value passes unchanged.
        x = coordinate(position->x - shadow.left);
        y = coordinate(position->y - shadow.top);
    }
    if (size) {
        const FrameExtents& e = current->extents;
        flags |= hasWidth | hasHeight;
        // The request carries the client's size, so the manager's borders come off and the shadow
        // is added. A width of 800 with borders of 1 on both sides is sent as 798; with no borders
        // and shadows of 26 it is sent as 852. The floor of 1 is there because X windows cannot
        // have a zero or negative size.
        width = coordinate(std::max(1.0, size->width - e.left - e.right + shadow.left + shadow.right));
        height = coordinate(std::max(1.0, size->height - e.top - e.bottom + shadow.top + shadow.bottom));
    }
    // Fields whose flag is unset are sent as 0 and are to be ignored by the manager.
    X11Windows::sendRootMessage(connection_, window.id, atoms.moveResizeWindow, flags, x, y, width, height);
    // The next read asks the server; unmaximizing changed more than the frame.
    if (restored) {
        connection_.windows().invalidate(window.id);
    } else {
        connection_.windows().invalidateGeometry(window.id);
    }
    return AxError::success;
}

// Asks the manager to clear both maximized states and returns a fresh record, whose extents
// moveResize then calculates with. Returns nullopt when the window disappears while waiting.
std::optional<X11Window> X11Accessibility::unmaximize(const X11Window& window) {
    const X11Atoms& atoms = connection_.atoms();
    X11Windows::changeState(connection_, window.id, false, atoms.stateMaximizedVert, atoms.stateMaximizedHorz);
    // The manager answers within milliseconds; a bounded wait keeps a stuck manager from
    // holding the writer.
    // Managers may publish the new state before the new decorations: once the state is
    // clear, the extents are taken when they change, or after a short grace when they never do.
    int clearSince = -1;
    // Up to 100 rounds with a pause of 1 ms each, so about a tenth of a second plus the time the
    // reads take.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Reads the server directly: a cached record could still show the state from before the
        // request.
        auto now = X11Window::read(connection_, window.id);
        if (!now) return std::nullopt;
        if (!now->hasState(atoms.stateMaximizedVert) && !now->hasState(atoms.stateMaximizedHorz)) {
            // Remembers only the first round that found both states clear; the grace period counts
            // from there.
            if (clearSince < 0) clearSince = attempt;
            const FrameExtents& a = now->extents;
            const FrameExtents& b = window.extents;
            bool changed = a.left != b.left || a.right != b.right || a.top != b.top || a.bottom != b.bottom;
            // If the state clears in round 3 and the extents stay the same, the record of round 28
            // is returned. With changed extents the wait ends at once.
            if (changed || attempt - clearSince >= 25) return now;
        }
        ::poll(nullptr, 0, 1);
    }
    // When the bound is reached the latest record is returned even if the window is still
    // maximized, and the caller sends its geometry request all the same.
    return X11Window::read(connection_, window.id);
}

AxError X11Accessibility::performAction(port::AxElement element, std::string_view action) {
    Kind kind = X11Elements::kindOf(element);
    // Raising belongs to windows and pressing to close buttons; other valid elements support no
    // action, and only an unknown handle is invalid.
    if (kind != Kind::window && kind != Kind::closeButton) {
        return kind == Kind::none ? AxError::invalidElement : AxError::actionUnsupported;
    }
    auto window = connection_.windows().window(X11Elements::idOf(element));
    if (!window) return AxError::invalidElement;
    if (kind == Kind::window) {
        if (action != port::ax::raiseAction) return AxError::actionUnsupported;
        X11Windows::activate(connection_, window->id);
        return AxError::success;
    }
    if (action != port::ax::pressAction) return AxError::actionUnsupported;
    // Asks the manager to close the window instead of destroying it, so the application can still
    // prompt or refuse. The final 2 is the same pager source as in moveResize, here in a field of
    // its own and therefore not shifted.
    X11Windows::sendRootMessage(connection_, window->id, connection_.atoms().closeWindow, connection_.userTime(), 2);
    return AxError::success;
}

std::optional<port::SizeHints> X11Accessibility::sizeHints(port::AxElement element) {
    if (X11Elements::kindOf(element) != Kind::window) return std::nullopt;
    auto window = connection_.windows().window(X11Elements::idOf(element));
    if (!window) return std::nullopt;
    return window->outerSizeHints();
}

std::optional<std::int32_t> X11Accessibility::pid(port::AxElement element) {
    switch (X11Elements::kindOf(element)) {
        case Kind::application: {
            auto pid = static_cast<std::int32_t>(X11Elements::idOf(element));
            // An application element is built from a bare number, so the process is checked here.
            // For a window the recorded pid is returned without that check.
            if (!processAlive(pid)) return std::nullopt;
            return pid;
        }
        case Kind::window:
        case Kind::closeButton: {
            auto window = connection_.windows().window(X11Elements::idOf(element));
            return window ? window->pid : std::nullopt;
        }
        case Kind::systemWide:
        case Kind::none: break;
    }
    return std::nullopt;
}

std::optional<std::int64_t> X11Accessibility::windowNumber(port::AxElement element) {
    if (X11Elements::kindOf(element) != Kind::window) return std::nullopt;
    // Taken from the handle alone, without a lookup, so it also answers for a window that has
    // closed since.
    return X11Elements::idOf(element);
}

std::optional<std::uint64_t> X11Accessibility::generation() {
    X11WindowCache& cache = connection_.windows();
    // The round trip makes the count include changes the server made before this call.
    // receivedGeneration skips it: that costs no wait, but the count may lag behind the server.
    cache.sync();
    return cache.changeCount();
}

std::optional<std::uint64_t> X11Accessibility::receivedGeneration() { return connection_.windows().changeCount(); }

std::optional<WindowIdentity> X11Accessibility::identity(port::AxElement element) {
    if (X11Elements::kindOf(element) != Kind::window) return std::nullopt;
    return connection_.windows().identity(X11Elements::idOf(element));
}

std::optional<std::string> X11Accessibility::startupId(port::AxElement element) {
    if (X11Elements::kindOf(element) != Kind::window) return std::nullopt;
    auto window = connection_.windows().window(X11Elements::idOf(element));
    // nullopt stands both for a window that is gone and for one that carries no startup id.
    return window ? window->startupId : std::nullopt;
}

}  // namespace qb::x11
