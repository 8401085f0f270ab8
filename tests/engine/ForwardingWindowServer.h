// Test adapter over the simulated window list: runs a hook once the rows are read, as the
// window manager goes on moving windows while the rest of a listing is read.
#pragma once

#include <functional>

#include "platform/ports/Ports.h"

namespace qb::test {

class ForwardingWindowServer : public port::WindowServerPort {
public:
    explicit ForwardingWindowServer(port::WindowServerPort& inner) : inner_(inner) {}

    std::function<void()> afterList;

    std::optional<std::vector<port::WindowRow>> windowList(bool onScreenOnly, bool excludeDesktop) override {
        auto rows = inner_.windowList(onScreenOnly, excludeDesktop);
        if (afterList) afterList();
        return rows;
    }

    // `ports` with the window list replaced by this adapter.
    port::Ports over(const port::Ports& ports) {
        return {ports.clock,         ports.mainLoop, ports.workers,   ports.displayLinks,
                ports.accessibility, *this,          ports.screens,   ports.workspace,
                ports.hotKeys,       ports.keyTap,   ports.log,       ports.overlays,
                ports.fileWatch,     ports.panels,   ports.programs,  ports.fetcher, ports.notices, ports.apps, ports.keybindingSettings};
    }

private:
    port::WindowServerPort& inner_;
};

}  // namespace qb::test
