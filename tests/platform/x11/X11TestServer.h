// A private X server for one test process: Xvfb on a free display (2560x1080, split into two
// RandR monitors), a window manager, and a keeper connection so the server never resets
// between clients. The manager is openbox with a configuration of the test's own that binds
// no keys; with QB_X11_WM=openbox-stock, openbox with its packaged configuration and the key
// bindings it ships (ctrl+alt+arrows switch desktops); with QB_X11_WM=xfwm4, xfwm4 with its
// compositor on and its default key bindings, on a private D-Bus session bus and a
// configuration folder of its own. Programs the test starts get that session bus (none under
// openbox: "disabled:"), so none starts a bus of its own.
#pragma once

#include <memory>
#include <string>

#include <xcb/xcb.h>

#include "ChildProcess.h"
#include "SessionBus.h"

namespace qb::x11test {

class X11TestServer {
public:
    // The running server, started on first use; nullptr when Xvfb or the manager is missing
    // or did not come up (whyUnavailable() says which).
    static X11TestServer* shared();
    static const std::string& whyUnavailable();
    // "openbox", "openbox-stock" or "xfwm4", as QB_X11_WM chooses.
    static std::string windowManager();
    // Whether the program is on PATH.
    static bool installed(const std::string& program);

    ~X11TestServer();

    const std::string& display() const { return display_; }  // ":N"
    std::string displayEnvironment() const { return "DISPLAY=" + display_; }
    xcb_connection_t* keeper() const { return keeper_; }
    // The window manager's process (a test may hold it still with SIGSTOP).
    pid_t managerPid() const { return manager_ ? manager_->pid() : -1; }

    // Left monitor 1280x1080 at 0,0; right 1280x720 at 1280,0 (top-left space).
    static constexpr int leftWidth = 1280, leftHeight = 1080, rightWidth = 1280, rightHeight = 720;

private:
    X11TestServer() = default;
    bool start(std::string& why);
    bool startOpenbox(std::string& why);
    // The session bus first, then xfwm4; waits until its compositor runs.
    bool startXfwm4(std::string& why);
    // Waits until the manager announces itself and manages a probe window.
    bool managerUp(ChildProcess& manager);
    // Maps a window and waits until the manager lists it, then destroys it.
    bool probeManaged(xcb_window_t root);

    std::string display_;
    std::string configDir_;
    int lockFd_ = -1;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<ChildProcess> manager_;
    xcb_connection_t* keeper_ = nullptr;
};

}  // namespace qb::x11test
