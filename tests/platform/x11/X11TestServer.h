// A private X server for one test process: Xvfb on a free display (2560x1080, split into two
// RandR monitors; QB_X11_SCREEN="1366x768" gives one monitor of that size instead, a laptop's
// screen), a window manager, and a keeper connection so the server never resets between
// clients. The manager is openbox with a configuration of the test's own that binds
// no keys; QB_X11_WM chooses another as a user has it, with its packaged settings and key
// bindings: openbox-stock (openbox's packaged rc.xml: ctrl+alt+arrows switch desktops), xfwm4
// (compositor on, with Xfce's settings daemon xfsettingsd), kwin_x11 (its compositor), metacity
// and marco (compositing on; marco with mate-settings-daemon), icewm (its own taskbar) or
// cinnamon (Cinnamon's shell and manager, muffin, with its panel; its menu takes the Super key). Every
// manager but openbox runs on a private D-Bus session bus with configuration folders of its own.
// Programs the test starts get that session bus (none under openbox: "disabled:"), so none
// starts a bus of its own.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // "openbox", "openbox-stock", "xfwm4", "kwin_x11", "metacity", "marco", "icewm" or "cinnamon", as
    // QB_X11_WM chooses (openbox when unset or unknown).
    static std::string windowManager();
    // Whether that manager runs a compositor (client-side shadows are drawn only then).
    static bool composited();
    // Whether the program is on PATH.
    static bool installed(const std::string& program);

    ~X11TestServer();

    const std::string& display() const { return display_; }  // ":N"
    std::string displayEnvironment() const { return "DISPLAY=" + display_; }
    xcb_connection_t* keeper() const { return keeper_; }
    // The window manager's process (a test may hold it still with SIGSTOP).
    pid_t managerPid() const { return manager_ ? manager_->pid() : -1; }
    // Ends openbox as a crash does (SIGKILL: the root keeps the lists it left) and waits until
    // it is gone; false under another manager or when it does not end. restartManager() starts
    // it again and waits until it manages windows.
    bool killManager();
    bool restartManager();
    // Replaces the X resources clients read at start (the root's RESOURCE_MANAGER, as xrdb
    // -load does), such as "Xft.dpi:\t120\n"; an empty text removes them.
    void setResources(const std::string& text);

    // Left monitor 1280x1080 at 0,0; right 1280x720 at 1280,0 (top-left space).
    static constexpr int leftWidth = 1280, leftHeight = 1080, rightWidth = 1280, rightHeight = 720;

    struct ScreenSize {
        int width = 0, height = 0;
    };
    // The one monitor QB_X11_SCREEN asks for ("1366x768"); nullopt for the two monitors above.
    static std::optional<ScreenSize> laptopScreen();
    // The first monitor's size: the laptop screen's, else the left monitor's.
    static ScreenSize firstMonitor();

private:
    X11TestServer() = default;
    bool start(std::string& why);
    bool startOpenbox(std::string& why);
    // The session bus first, then the manager (waiting until its compositor runs), then the
    // desktop's settings daemon, if it has one.
    bool startDesktop(std::string& why);
    static std::vector<std::string> managerCommand();
    static std::vector<std::vector<std::string>> desktopDaemons();
    // Waits until the selection has an owner; false when `owner` ends first or after 30 s.
    bool selectionOwned(const std::string& name, ChildProcess& owner);
    // Waits until another client holds the bare left Super key through an XInput grab; false
    // when `owner` ends first or after 30 s.
    bool superKeyBound(ChildProcess& owner);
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
    std::vector<std::unique_ptr<ChildProcess>> daemons_;
    xcb_connection_t* keeper_ = nullptr;
};

}  // namespace qb::x11test
