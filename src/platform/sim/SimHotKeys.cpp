// Simulated hot keys. The handler is called synchronously: the engine's own hop to the
// main queue is what the test then runs.
#include "platform/sim/SimHotKeys.h"

#include <algorithm>

namespace qb::sim {

// Keeps an ordered list of registrations and turns simulated key presses into handler events. A
// combination is resolved to an id, the id is checked against the list, and the event reaches the
// handler on the caller's own stack. Calling deliver directly skips the registration check.
int SimHotKeys::installHandler(std::function<void(port::HotKeyEvent)> handler) {
    ++installCalls_;
    // A failing status returns before the assignment, so an earlier handler stays installed,
    // though the call has been counted.
    if (installStatus_ != port::hotKeyOk) return installStatus_;
    handler_ = std::move(handler);
    return port::hotKeyOk;
}

int SimHotKeys::registerHotKey(std::uint32_t keyCode, std::uint32_t modifierMask, std::uint32_t id,
                               port::HotKeyRef& out) {
    ++registerCalls_;
    // Reset first, so a refused registration does not leave an old reference with the caller.
    out = {};
    bool taken = refused_.contains({keyCode, modifierMask}) ||
                 std::any_of(registrations_.begin(), registrations_.end(), [&](const Registration& r) {
                     return r.keyCode == keyCode && r.modifiers == modifierMask;
                 });
    // Tested before taken, because refuseAsQuillbays puts the combination in both sets and the
    // plain status would otherwise hide this one.
    if (quillbays_.contains({keyCode, modifierMask})) return port::hotKeyHeldByQuillbayStatus;
    if (taken) return port::hotKeyExistsStatus;
    // References count up from 1 and are not reused after an unregistration; 0 stays free, and
    // unregisterHotKey rejects it.
    out = {nextRef_++};
    registrations_.push_back({out, keyCode, modifierMask, id});
    return port::hotKeyOk;
}

int SimHotKeys::unregisterHotKey(port::HotKeyRef ref) {
    ++unregisterCalls_;
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [ref](const Registration& r) { return r.ref == ref; });
    if (ref.value == 0 || it == registrations_.end()) return port::hotKeyInvalidStatus;
    registrations_.erase(it);
    return port::hotKeyOk;
}

std::optional<std::uint32_t> SimHotKeys::idFor(std::uint32_t keyCode, std::uint32_t modifiers) const {
    for (const auto& r : registrations_) {
        if (r.keyCode == keyCode && r.modifiers == modifiers) return r.id;
    }
    return std::nullopt;
}

bool SimHotKeys::pressKey(std::uint32_t keyCode, std::uint32_t modifiers) {
    auto id = idFor(keyCode, modifiers);
    return id && send(*id, false);
}

bool SimHotKeys::releaseKey(std::uint32_t keyCode, std::uint32_t modifiers) {
    auto id = idFor(keyCode, modifiers);
    return id && send(*id, true);
}

bool SimHotKeys::send(std::uint32_t id, bool released) {
    bool registered = std::any_of(registrations_.begin(), registrations_.end(),
                                  [id](const Registration& r) { return r.id == id; });
    return registered && deliver({id, released});
}

bool SimHotKeys::deliver(port::HotKeyEvent event) {
    if (!handler_) return false;
    // A copy, so a handler that reinstalls itself does not destroy the running function.
    auto handler = handler_;
    handler(event);
    return true;
}

}  // namespace qb::sim
