// The X11 backend in one piece: a connection to the server and the desktop ports over it.
// The owner drives the event pump: watch fileDescriptors() (they change when key taps come
// and go; see setSourcesChanged) and call dispatchPending() when one is readable. Hot-key and
// key-tap callbacks run inside dispatchPending(), on the caller's thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/appid/AppCatalogue.h"
#include "platform/ports/LogPort.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyTapPort.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11Tray.h"
#include "platform/x11/X11WindowServer.h"
#include "platform/x11/X11Workspace.h"

namespace qb::x11 {

class X11Desktop {
public:
    // Connects to `displayName` (nullptr: $DISPLAY). Throws QuillbayError (unavailable)
    // without an X server or its keyboard extension. `log` must outlive this object.
    X11Desktop(const char* displayName, port::LogPort& log);
    ~X11Desktop();

    X11Connection& connection() { return *connection_; }
    X11Accessibility& accessibility() { return *accessibility_; }
    X11WindowServer& windowServer() { return *windowServer_; }
    X11Screens& screens() { return *screens_; }
    X11Workspace& workspace() { return *workspace_; }
    X11HotKeys& hotKeys() { return *hotKeys_; }
    X11KeyTapPort& keyTap() { return *keyTap_; }
    // The system tray's watch, made on first use (main thread).
    X11Tray& tray();
    // The installed applications of $HOME's and the XDG data folders.
    AppCatalogue& apps() { return apps_; }

    // The main connection's descriptor first, then one per live key tap.
    std::vector<int> fileDescriptors();
    // Handles every event already received on all connections; returns how many.
    int dispatchPending();
    void setSourcesChanged(std::function<void()> changed) { keyTap_->setSourcesChanged(std::move(changed)); }

private:
    std::unique_ptr<X11Connection> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
    AppCatalogue apps_;
    std::unique_ptr<X11Accessibility> accessibility_;
    std::unique_ptr<X11WindowServer> windowServer_;
    std::unique_ptr<X11Screens> screens_;
    std::unique_ptr<X11Workspace> workspace_;
    std::unique_ptr<X11HotKeys> hotKeys_;
    std::unique_ptr<X11KeyTapPort> keyTap_;
    std::unique_ptr<X11Tray> tray_;
};

}  // namespace qb::x11
