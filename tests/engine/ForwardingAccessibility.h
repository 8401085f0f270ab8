// Test adapter over the simulated window access: can hide window numbers (a backend that
// knows none) and run a hook before each write (main-thread work landing mid-step).
#pragma once

#include <functional>
#include <string_view>

#include "platform/ports/Ports.h"

namespace qb::test {

// Passes its calls on to the wrapped port, except that window numbers can be withheld and a hook
// can run ahead of attribute writes.
class ForwardingAccessibility : public port::AccessibilityPort {
public:
    explicit ForwardingAccessibility(port::AccessibilityPort& inner) : inner_(inner) {}

    bool hideWindowNumbers = false;
    // Empty by default. It may be set or cleared after clients were built, as they hold this same
    // adapter.
    std::function<void(port::AxElement, std::string_view)> beforeWrite;

    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    bool waylandSession() override { return inner_.waylandSession(); }
    port::AxElement systemWide() override { return inner_.systemWide(); }
    port::AxElement application(std::int32_t pid) override { return inner_.application(pid); }
    port::AxError copyAttribute(port::AxElement e, std::string_view name, port::AxValue& out) override {
        return inner_.copyAttribute(e, name, out);
    }
    port::AxError setAttribute(port::AxElement e, std::string_view name, const port::AxValue& value) override {
        // Runs on the writing thread before the value lands, and may itself cause further writes
        // through this adapter. The check is needed because calling an empty function throws.
        if (beforeWrite) beforeWrite(e, name);
        return inner_.setAttribute(e, name, value);
    }
    port::AxError performAction(port::AxElement e, std::string_view action) override {
        // Actions do not run the write hook.
        return inner_.performAction(e, action);
    }
    std::optional<std::int32_t> pid(port::AxElement e) override { return inner_.pid(e); }
    std::optional<port::SizeHints> sizeHints(port::AxElement e) override { return inner_.sizeHints(e); }
    std::optional<std::int64_t> windowNumber(port::AxElement e) override {
        // Without a number the client has to match rows by frame.
        if (hideWindowNumbers) return std::nullopt;
        return inner_.windowNumber(e);
    }

    // `ports` with window access replaced by this adapter.
    port::Ports over(const port::Ports& ports) {
        // Filled by position, so the order must follow the fields of Ports. The result refers to
        // this adapter, which must outlive its users.
        return {ports.clock,         ports.mainLoop,     ports.workers,   ports.displayLinks,
                *this,               ports.windowServer, ports.screens,   ports.workspace,
                ports.hotKeys,       ports.keyTap,       ports.log,       ports.overlays,
                ports.fileWatch,     ports.panels,       ports.programs,  ports.fetcher, ports.notices, ports.apps, ports.keybindingSettings};
    }

private:
    // Not owned; it must outlive the adapter.
    port::AccessibilityPort& inner_;
};

}  // namespace qb::test
