// The simulated hot-key registry: registrations in order, combinations that another
// application holds (refused), and presses/releases delivered to the installed handler.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/ports/HotKeyPort.h"

namespace qb::sim {

class SimHotKeys : public port::HotKeyPort {
public:
    struct Registration {
        port::HotKeyRef ref;
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        std::uint32_t id = 0;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    // Answers the status set with setInstallStatus (0 by default); on 0 the handler replaces
    // any earlier one.
    int installHandler(std::function<void(port::HotKeyEvent)> handler) override;
    // Refused with hotKeyExistsStatus when the combination is refused or already registered,
    // with hotKeyHeldByQuillbayStatus when it is refused as another Quillbay's.
    int registerHotKey(std::uint32_t keyCode, std::uint32_t modifierMask, std::uint32_t id,
                       port::HotKeyRef& out) override;
    // hotKeyInvalidStatus for a reference that names no registration.
    int unregisterHotKey(port::HotKeyRef ref) override;

    // Test side.
    void refuse(std::uint32_t keyCode, std::uint32_t modifiers) { refused_.insert({keyCode, modifiers}); }
    // Refused as another Quillbay's (hotKeyHeldByQuillbayStatus) until allowed.
    void refuseAsQuillbays(std::uint32_t keyCode, std::uint32_t modifiers) {
        refused_.insert({keyCode, modifiers});
        quillbays_.insert({keyCode, modifiers});
    }
    // What superTaken answers, and how often it was asked.
    port::SuperTaken superTakenAnswer = port::SuperTaken::none;
    int superProbes = 0;
    port::SuperTaken superTaken() override {
        ++superProbes;
        return superTakenAnswer;
    }
    void allow(std::uint32_t keyCode, std::uint32_t modifiers) {
        refused_.erase({keyCode, modifiers});
        quillbays_.erase({keyCode, modifiers});
    }
    void setInstallStatus(int status) { installStatus_ = status; }

    // Delivers a press or release of the registration with this id; false (nothing
    // delivered) when no handler is installed or no registration has the id.
    bool press(std::uint32_t id) { return send(id, false); }
    bool release(std::uint32_t id) { return send(id, true); }
    // The same, by the key combination as the user types it.
    bool pressKey(std::uint32_t keyCode, std::uint32_t modifiers);
    bool releaseKey(std::uint32_t keyCode, std::uint32_t modifiers);
    // Delivers any event, registered or not (an event queued before an unregistration).
    bool deliver(port::HotKeyEvent event);

    bool handlerInstalled() const { return static_cast<bool>(handler_); }
    int installCalls() const { return installCalls_; }
    int registerCalls() const { return registerCalls_; }
    int unregisterCalls() const { return unregisterCalls_; }
    // Live registrations in the order they were made.
    const std::vector<Registration>& registrations() const { return registrations_; }
    std::optional<std::uint32_t> idFor(std::uint32_t keyCode, std::uint32_t modifiers) const;

private:
    bool send(std::uint32_t id, bool released);

    std::function<void(port::HotKeyEvent)> handler_;
    std::vector<Registration> registrations_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> refused_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> quillbays_;
    std::uint64_t nextRef_ = 1;
    int installStatus_ = port::hotKeyOk;
    int installCalls_ = 0;
    int registerCalls_ = 0;
    int unregisterCalls_ = 0;
};

}  // namespace qb::sim
