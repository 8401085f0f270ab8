// The cache's events are never handed to the connection's listeners: they only mark entries
// stale. Errors that arrive as events come from selecting events on a window that was already
// gone; its read finds it gone, so they are dropped silently.
#include "platform/x11/X11WindowCache.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include <xcb/randr.h>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ErrorTrap.h"
#include "platform/x11/X11ProcessInfo.h"
#include "platform/x11/X11Reply.h"

namespace qb::x11 {

// Selects the root's events before anything of the root is read, so a change made after a read is
// always announced. The mask belongs to this connection alone and leaves other clients' selections
// as they are.
X11WindowCache::X11WindowCache(const std::string& displayName, port::LogPort& log)
    : connection_(std::make_unique<X11Connection>(displayName.empty() ? nullptr : displayName.c_str(), log)) {
    xcb_connection_t* c = connection_->xcb();
    // StructureNotify: the server announces a changed monitor set with a ConfigureNotify of
    // the root.
    const std::uint32_t mask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, connection_->root(), XCB_CW_EVENT_MASK, &mask);
    // The extension data belongs to the connection and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        // The version first: the server sends the notifications of the version a client knows.
        std::free(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        xcb_randr_select_input(c, connection_->root(),
                               XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                   XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        // Extension event codes are handed out by the server at run time, so handle() compares
        // against this base instead of a constant.
        randrEvents_ = randr->first_event;
    }
    // xcb only buffers requests; without the flush the last selection could sit unsent until some
    // later request needs a reply.
    connection_->flush();
}

// Defined here, where X11Connection is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
X11WindowCache::~X11WindowCache() = default;

// The caller holds lock_. Handling an event may erase entries, so no reference or iterator into
// entries_ may be kept across a call.
void X11WindowCache::pump(bool read) {
    xcb_connection_t* c = connection_->xcb();
    const auto now = std::chrono::steady_clock::now();
    // Polling for an event reads the socket without blocking; polling for a queued one only
    // returns what xcb already took in while it waited for replies. With a read at 0 ms, a call at
    // 0.4 ms drains the queue only and one at 1.2 ms reads again.
    if (read || now - lastRead_ >= std::chrono::milliseconds(1)) {
        lastRead_ = now;
        while (XReply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) handle(*event);
    }
    while (XReply<xcb_generic_event_t> event{xcb_poll_for_queued_event(c)}) handle(*event);
}

void X11WindowCache::handle(const xcb_generic_event_t& event) {
    const xcb_window_t root = connection_->root();
    const X11Atoms& atoms = connection_->atoms();
    // The top bit marks an event sent by another client with SendEvent, as window managers do with
    // ConfigureNotify. Masked off, 0x96 becomes 0x16 (22, ConfigureNotify) and is handled like the
    // server's own.
    const std::uint8_t type = event.response_type & 0x7F;
    // With a first event code of 89, types 89 and 90 match. The test for 0 matters: without RandR
    // an error, whose type is 0, would otherwise count as a screen change.
    if (randrEvents_ != 0 &&
        (type == randrEvents_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == randrEvents_ + XCB_RANDR_NOTIFY)) {
        ++screenGeneration_;
        return;
    }
    // Counted before looking whether the window is kept at all. An event for an unknown window
    // costs at most one needless rebuild in stackedWindows(), while a missed one would leave an
    // old list in use.
    switch (type) {
        case XCB_PROPERTY_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_DESTROY_NOTIFY: ++changes_; break;
        default: break;
    }
    switch (type) {
        case XCB_PROPERTY_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (e.window == root) {
                root_.erase(e.atom);
                // A new window may reuse the id of one that was gone when it was read.
                if (e.atom == atoms.clientList || e.atom == atoms.clientListStacking) {
                    // Such an entry is marked as selected although its window was gone, so no
                    // event would ever correct it. Erasing it makes entry() select again and
                    // windowLocked() read again.
                    std::erase_if(entries_, [](const auto& item) { return item.second.properties && !item.second.window; });
                }
                return;
            }
            const auto it = entries_.find(e.window);
            if (it == entries_.end()) return;
            // Only the flag falls; the old record stays in the entry until the next read replaces
            // it. The published copy goes at once, since windowForWrite() hands it out without
            // looking at the flag.
            it->second.properties = false;
            publish(e.window, nullptr);
            // The key is a pair of property and type, so the values kept for this atom go whatever
            // type they were asked with.
            std::erase_if(it->second.cardinals, [&](const auto& item) { return item.first.first == e.atom; });
            return;
        }
        case XCB_CONFIGURE_NOTIFY:
            if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).window == root) ++screenGeneration_;
            changedGeometry(reinterpret_cast<const xcb_configure_notify_event_t&>(event).window);
            return;
        case XCB_REPARENT_NOTIFY: {
            const xcb_window_t window = reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window;
            const auto it = entries_.find(window);
            if (it == entries_.end()) return;
            // The link goes with the old frame, or a later move of that frame would still mark
            // this client's geometry stale. XCB_NONE makes windowLocked() look the new frame up.
            if (it->second.frame != XCB_NONE) clientOfFrame_.erase(it->second.frame);
            it->second.frame = XCB_NONE;
            it->second.geometry = false;
            return;
        }
        // A child of the root can be announced twice, through its own selection and through the
        // root's; the second call finds nothing left to forget.
        case XCB_DESTROY_NOTIFY: forget(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window); return;
        default: return;
    }
}

// The window may be a client, a frame or both. When a manager moves a frame, the client keeps its
// position inside it and gets no ConfigureNotify from the server, so the client is found through
// clientOfFrame_.
void X11WindowCache::changedGeometry(xcb_window_t window) {
    if (const auto it = entries_.find(window); it != entries_.end()) it->second.geometry = false;
    if (const auto frame = clientOfFrame_.find(window); frame != clientOfFrame_.end()) {
        if (const auto it = entries_.find(frame->second); it != entries_.end()) it->second.geometry = false;
    }
}

std::uint64_t X11WindowCache::changeCount() {
    const std::lock_guard guard(lock_);
    pump();
    return changes_;
}

std::vector<std::string> X11WindowCache::programNames(std::int32_t pid) {
    if (pid <= 0) return {};
    const std::lock_guard guard(lock_);
    auto found = programs_.find(pid);
    // An empty answer is kept too, so /proc is not asked again for it.
    if (found == programs_.end()) found = programs_.emplace(pid, X11ProcessInfo::programNames(pid)).first;
    return found->second;
}

// Takes the lock twice, once in window() and once in programNames(), and must not hold it itself:
// the mutex is not recursive. A record without a pid passes 0 and gets no program names.
std::optional<WindowIdentity> X11WindowCache::identity(xcb_window_t id) {
    const auto record = window(id);
    if (!record) return std::nullopt;
    return record->identity(programNames(record->pid.value_or(0)));
}

void X11WindowCache::forget(xcb_window_t window) {
    if (const auto it = entries_.find(window); it != entries_.end()) {
        // A window that is its own top level is left to the block at the end, which removes the
        // link under the same id.
        if (it->second.frame != XCB_NONE && it->second.frame != window) clientOfFrame_.erase(it->second.frame);
        // Copied out before the erase, which destroys the entry and may destroy the record with
        // it.
        const std::optional<std::int32_t> pid = it->second.window ? it->second.window->pid : std::nullopt;
        entries_.erase(it);
        publish(window, nullptr);
        // A pid is only given again once its process is gone, and its windows with it.
        if (pid && std::none_of(entries_.begin(), entries_.end(), [&](const auto& other) {
                return other.second.window && other.second.window->pid == pid;
            })) {
            // With two windows of pid 4242, destroying the first keeps the names, as the other
            // record still carries the pid; destroying the second drops them.
            programs_.erase(*pid);
        }
    }
    // A destroyed frame: its client is elsewhere now, or gone too.
    if (const auto frame = clientOfFrame_.find(window); frame != clientOfFrame_.end()) {
        if (const auto it = entries_.find(frame->second); it != entries_.end()) {
            it->second.frame = XCB_NONE;
            it->second.geometry = false;
        }
        clientOfFrame_.erase(frame);
    }
}

// The caller holds lock_. The reference survives insertions into the map but not the erasure of
// its entry, so pump() comes before this call, not after it.
X11WindowCache::Entry& X11WindowCache::entry(xcb_window_t id) {
    Entry& e = entries_[id];
    if (!e.selected) {
        // Selected before anything is read, so every change after the read sends an event.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_->xcb(), id, XCB_CW_EVENT_MASK, &mask);
        e.selected = true;
    }
    return e;
}

// Climbs from parent to parent, one round trip per level, until the parent is the root. For a
// client in 0x20, itself in 0x10 on the root, the third query returns 0x10; a window directly on
// the root is its own top level.
xcb_window_t X11WindowCache::topLevel(xcb_window_t id) {
    xcb_connection_t* c = connection_->xcb();
    xcb_window_t window = id;
    // The bound ends the climb if windows are reparented under it. XCB_NONE then leaves the frame
    // unknown, and the next windowLocked() tries again.
    for (int depth = 0; depth < 16; ++depth) {
        X11ErrorTrap trap(c, connection_->log(), "find frame");
        trap.expect(XCB_WINDOW);  // gone meanwhile: no frame
        const auto reply = trap.reply(xcb_query_tree_reply, xcb_query_tree(c, window));
        if (!reply) return XCB_NONE;
        if (reply->parent == connection_->root() || reply->parent == XCB_NONE) return window;
        window = reply->parent;
    }
    return XCB_NONE;
}

std::optional<port::Rect> X11WindowCache::readClientFrame(xcb_window_t id) {
    xcb_connection_t* c = connection_->xcb();
    X11ErrorTrap trap(c, connection_->log(), "read window geometry");
    // Gone meanwhile: the window is dropped, as when it is destroyed.
    trap.expect(XCB_WINDOW);
    // GetGeometry takes any drawable and reports a missing one as a drawable error, while
    // TranslateCoordinates reports a window error; both mean the window is gone.
    trap.expect(XCB_DRAWABLE);
    // Both requests go out before either reply is awaited, which costs one round trip instead of
    // two.
    const auto geometry = xcb_get_geometry(c, id);
    const auto translate = xcb_translate_coordinates(c, id, connection_->root(), 0, 0);
    const auto geometryReply = trap.reply(xcb_get_geometry_reply, geometry);
    const auto translateReply = trap.reply(xcb_translate_coordinates_reply, translate);
    if (!geometryReply || !translateReply || trap.failed()) return std::nullopt;
    return port::Rect{static_cast<double>(translateReply->dst_x), static_cast<double>(translateReply->dst_y),
                      static_cast<double>(geometryReply->width), static_cast<double>(geometryReply->height)};
}

void X11WindowCache::sync() {
    const std::lock_guard guard(lock_);
    xcb_connection_t* c = connection_->xcb();
    // The focus itself is of no interest. The server answers requests in order, so events it sent
    // earlier reach the connection ahead of this reply.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    pump(true);
}

std::shared_ptr<const X11Window> X11WindowCache::window(xcb_window_t id) {
    const std::lock_guard guard(lock_);
    pump();
    return windowLocked(id);
}

// The caller holds lock_ and has pumped. Stale properties cost a full read, stale geometry alone
// only the frame's position and size, and a current entry no read of the record.
std::shared_ptr<const X11Window> X11WindowCache::windowLocked(xcb_window_t id) {
    Entry& e = entry(id);
    if (!e.properties) {
        auto read = X11Window::read(*connection_, id);
        e.window = read ? std::make_shared<const X11Window>(std::move(*read)) : nullptr;
        publish(id, e.window);
        // Set for a window that is gone as well: the null record is then the kept answer, and is
        // not asked for again until an event or invalidate() clears it.
        e.properties = true;
        e.geometry = true;
    } else if (!e.geometry) {
        // A new record: callers may still hold the old one.
        if (e.window) {
            if (auto frame = readClientFrame(id)) {
                auto moved = std::make_shared<X11Window>(*e.window);
                moved->clientFrame = *frame;
                e.window = std::move(moved);
                publish(id, e.window);
            } else {
                e.window.reset();
                publish(id, nullptr);
            }
        }
        e.geometry = true;
    }
    if (e.window && e.frame == XCB_NONE) {
        // A frame that moves after the geometry was read is not missed: nothing here pumps, so its
        // event is handled only once the link below exists.
        e.frame = topLevel(id);
        if (e.frame != XCB_NONE) clientOfFrame_[e.frame] = id;
    }
    return e.window;
}

std::shared_ptr<const X11Window> X11WindowCache::windowForWrite(xcb_window_t id) {
    {
        // Only tried, so a writer does not queue behind a reader. The inner scope releases the
        // lock before window() takes it again.
        std::unique_lock guard(lock_, std::try_to_lock);
        if (guard.owns_lock()) {
            pump();
            Entry& e = entry(id);
            if (e.properties) return e.window;
        } else {
            // Another thread is reading, perhaps waiting on the server: a record whose
            // properties no event has called into question yet serves the writer meanwhile.
            const std::lock_guard published(publishedLock_);
            if (const auto it = published_.find(id); it != published_.end()) return it->second;
        }
    }
    return window(id);
}

// Callers hold lock_, so the order is lock_ first, then publishedLock_; taking lock_ while holding
// publishedLock_ could deadlock.
void X11WindowCache::publish(xcb_window_t id, std::shared_ptr<const X11Window> record) {
    const std::lock_guard guard(publishedLock_);
    if (record) {
        published_[id] = std::move(record);
    } else {
        published_.erase(id);
    }
}

std::optional<std::vector<std::uint32_t>> X11WindowCache::property(xcb_window_t id, xcb_atom_t property,
                                                                   xcb_atom_t type) {
    const std::lock_guard guard(lock_);
    pump();
    return propertyLocked(id, property, type);
}

std::optional<std::vector<std::uint32_t>> X11WindowCache::propertyLocked(xcb_window_t id, xcb_atom_t property,
                                                                         xcb_atom_t type) {
    Entry& e = entry(id);
    const auto key = std::make_pair(property, type);
    // A property found missing is kept as nullopt and answered from here too.
    if (const auto it = e.cardinals.find(key); it != e.cardinals.end()) return it->second;
    auto value = X11Windows::cardinals(*connection_, id, property, type);
    e.cardinals.emplace(key, value);
    return value;
}

// The caller holds lock_. This pumps on its own, so changes_ may move during a call. Missing
// properties are kept as well, until a PropertyNotify for the atom.
std::optional<std::vector<std::uint32_t>> X11WindowCache::rootProperty(xcb_atom_t property, xcb_atom_t type) {
    pump();
    if (const auto it = root_.find(property); it != root_.end()) return it->second;
    auto value = X11Windows::cardinals(*connection_, connection_->root(), property, type);
    root_.emplace(property, value);
    return value;
}

std::vector<xcb_window_t> X11WindowCache::clients() {
    const std::lock_guard guard(lock_);
    auto list = rootProperty(connection_->atoms().clientList, XCB_ATOM_WINDOW);
    if (!list) return {};
    return {list->begin(), list->end()};
}

std::optional<std::vector<xcb_window_t>> X11WindowCache::stackedFrontToBack() {
    const std::lock_guard guard(lock_);
    return stackedLocked();
}

std::shared_ptr<const X11WindowCache::WindowList> X11WindowCache::stackedWindows() {
    const std::lock_guard guard(lock_);
    pump();
    // If the count is 7 here and a pump during the build makes it 8, the list is stored as of 7
    // and the next call builds it anew.
    if (stacked_ && stackedAt_ == changes_) return stacked_;
    // Counted before the reads: whatever they leave queued is taken in by a later pump and
    // moves the count on.
    const std::uint64_t at = changes_;
    auto list = std::make_shared<WindowList>();
    if (const auto ids = stackedLocked()) {
        list->reserve(ids->size());
        for (xcb_window_t id : *ids) {
            if (auto window = windowLocked(id)) list->push_back(std::move(window));
        }
    }
    // Replaced, not altered: callers holding the previous list keep it unchanged. Without any list
    // on the root the result is empty, not null.
    stacked_ = std::move(list);
    stackedAt_ = at;
    return stacked_;
}

std::optional<std::vector<xcb_window_t>> X11WindowCache::stackedLocked() {
    auto list = rootProperty(connection_->atoms().clientListStacking, XCB_ATOM_WINDOW);
    // Some managers publish the stacking list only once they first restack.
    if (!list) list = rootProperty(connection_->atoms().clientList, XCB_ATOM_WINDOW);
    if (!list) return std::nullopt;
    // The property runs from bottom to top, so A, B, C comes back as C, B, A.
    return std::vector<xcb_window_t>(list->rbegin(), list->rend());
}

std::vector<xcb_window_t> X11WindowCache::frontToBack() { return stackedFrontToBack().value_or(std::vector<xcb_window_t>{}); }

std::optional<xcb_window_t> X11WindowCache::activeWindow() {
    const std::lock_guard guard(lock_);
    auto active = rootProperty(connection_->atoms().activeWindow, XCB_ATOM_WINDOW);
    // A manager may set the property to XCB_NONE when no window has the focus; that counts as no
    // active window.
    if (!active || active->empty() || (*active)[0] == XCB_NONE) return std::nullopt;
    return (*active)[0];
}

std::optional<std::uint32_t> X11WindowCache::currentDesktop() {
    const std::lock_guard guard(lock_);
    auto current = rootProperty(connection_->atoms().currentDesktop, XCB_ATOM_CARDINAL);
    if (!current || current->empty()) return std::nullopt;
    return (*current)[0];
}

std::optional<std::vector<std::uint32_t>> X11WindowCache::rootCardinals(xcb_atom_t property, xcb_atom_t type) {
    const std::lock_guard guard(lock_);
    return rootProperty(property, type);
}

bool X11WindowCache::windowManagerPresent() {
    const std::lock_guard guard(lock_);
    const xcb_atom_t check = connection_->atoms().supportingWmCheck;
    const auto named = rootProperty(check, XCB_ATOM_WINDOW);
    if (!named || named->empty() || (*named)[0] == XCB_NONE) return false;
    // A stale property left by a manager that exited names a window that is gone or that does
    // not point back at itself. The check window's entry selects its events, so its
    // destruction or a change of its property sends the next answer to the server.
    const xcb_window_t window = (*named)[0];
    const auto self = propertyLocked(window, check, XCB_ATOM_WINDOW);
    // If the root names 0x400001, that window's own property must hold 0x400001 too.
    if (self && !self->empty() && (*self)[0] == window) return true;
    // No manager to keep: a window gone when it was asked selected no events, and its id may
    // come back with the next manager, so the next answer asks again.
    entries_[window].cardinals.erase({check, XCB_ATOM_WINDOW});
    return false;
}

std::uint64_t X11WindowCache::screenGeneration() {
    const std::lock_guard guard(lock_);
    pump();
    return screenGeneration_;
}

void X11WindowCache::invalidate(xcb_window_t id) {
    const std::lock_guard guard(lock_);
    // Counted even when no entry exists, so a list built before the write is not handed out again.
    // The write went over another connection, and its events may not have arrived yet.
    ++changes_;
    if (const auto it = entries_.find(id); it != entries_.end()) {
        it->second.properties = false;
        it->second.cardinals.clear();
        publish(id, nullptr);
    }
}

void X11WindowCache::invalidateGeometry(xcb_window_t id) {
    const std::lock_guard guard(lock_);
    ++changes_;
    // The published record stays, since windowForWrite() promises no current geometry.
    if (const auto it = entries_.find(id); it != entries_.end()) it->second.geometry = false;
}

}  // namespace qb::x11
