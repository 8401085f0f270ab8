// The key tap. Every tap has a connection of its own: XInput 2 raw key events on the root
// observe all keys (never swallowed, never logged), and synchronous passive grabs cover only
// the keys of the tap's current interest, so only those can be held back. A grabbed key is
// swallowed (the grab is let go, which thaws the keyboard) or passed on (ReplayKeyboard: the
// focused client receives it as if nothing had been there).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ports/KeyTapPort.h"
#include "platform/x11/X11Connection.h"

namespace qb::x11 {

class X11EventTap;

class X11KeyTapPort : public port::KeyTapPort {
public:
    // `main` is the backend's connection (its user time is kept current by the taps);
    // `displayName` is where the taps connect (nullptr: $DISPLAY).
    X11KeyTapPort(X11Connection& main, const char* displayName);
    ~X11KeyTapPort() override;

    // XInput 2 is present and the session is not a Wayland one (where X clients see only
    // their own keys).
    bool canListen() override;

    // A disabled tap on its own connection; nullptr without permission or when the
    // connection fails (logged). Taps must be destroyed before this port.
    std::unique_ptr<port::EventTap> createTap(port::TapCallback callback) override;

    // The descriptors of the live taps' connections, and their event pump.
    std::vector<int> fileDescriptors();
    int dispatchPending();

    // Called when taps come or go, so the owner of the poll loop can watch new descriptors.
    void setSourcesChanged(std::function<void()> changed) { sourcesChanged_ = std::move(changed); }

private:
    friend class X11EventTap;
    void forget(X11EventTap* tap);

    X11Connection& main_;
    std::string displayName_;
    bool hasDisplayName_ = false;
    std::vector<X11EventTap*> taps_;
    std::function<void()> sourcesChanged_;
};

}  // namespace qb::x11
