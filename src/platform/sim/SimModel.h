// The simulated desktop's state: screens, running applications with their windows, the
// stacking order, focus and permissions. Plain data that tests edit directly; the
// simulated ports read and write it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/appid/WindowIdentity.h"
#include "platform/ports/AccessibilityPort.h"
#include "platform/ports/AxValue.h"
#include "platform/ports/ScreenPort.h"
#include "platform/ports/WindowKind.h"
#include "platform/ports/WindowServerPort.h"
#include "platform/ports/WorkspacePort.h"

namespace qb::sim {

// A position or size write that the window manager has not carried out yet.
struct PendingWrite {
    double due = 0;
    std::string attribute;
    port::AxValue value;
};

struct SimWindow {
    std::int64_t number = 0;
    std::optional<port::Rect> frame;  // top-left; nullopt: "AXPosition" and "AXSize" have no value
    std::optional<std::string> role = "AXWindow";
    std::optional<std::string> subrole = "AXStandardWindow";
    // A desktop's window type and the window it stands over (WM_TRANSIENT_FOR on X11): when
    // either is given, "AXSubrole" reads as the X11 backend reads them (port::subroleOf), in
    // place of `subrole`; a parent counts while the model has that window.
    std::vector<port::WindowType> types;
    std::optional<std::int64_t> transientFor;
    bool modal = false;  // _NET_WM_STATE_MODAL
    std::optional<bool> minimized = false;
    std::optional<bool> fullScreen = false;
    std::optional<std::string> title;
    bool hasCloseButton = true;
    // Window-list bounds when they differ from the frame (decorations, stale rows).
    std::optional<port::Rect> serverBounds;
    // Seconds until a position or size write shows in reads (an asynchronous window manager).
    double writeLatency = 0;
    // Seconds every write takes: the manual clock moves on by this much (a slow application).
    double writeCost = 0;
    // Writes are answered with success and change nothing (a window the manager will not move).
    bool frozen = false;
    // The sizes it may take: a size write is kept within them as a window manager keeps it,
    // the top-left corner holding.
    std::optional<port::SizeHints> sizeHints;
    // Read in place of the model's value: a wrong type, or monostate for "no value".
    std::map<std::string, port::AxValue, std::less<>> overrides;
    std::vector<PendingWrite> pending;
    // What the window tells of its app; nullopt: the backend reports nothing per window.
    std::optional<WindowIdentity> identity;
    // The startup-notification id it carries.
    std::optional<std::string> startupId;
};

struct SimApp {
    std::int32_t pid = 0;
    std::string bundleIdentifier;
    WindowIdentity identity;  // reported with the running application
    std::string name;
    port::ActivationPolicy policy = port::ActivationPolicy::regular;
    bool terminated = false;
    bool hidden = false;
    // Every element of the application answers cannotComplete (a hung process).
    bool unresponsive = false;
    // "AXEnhancedUserInterface" of the application, any type; nullopt or monostate reads as
    // "no value". A write stores the written bool.
    std::optional<port::AxValue> enhancedUserInterface;
    std::vector<SimWindow> windows;  // the "AXWindows" order
    std::optional<std::int64_t> mainWindow;
};

// One row of the stacking order: a window of the model (by number) or a free row (another
// layer, a row without owner, a window no application lists).
using StackItem = std::variant<std::int64_t, port::WindowRow>;

struct SimModel {
    std::vector<port::ScreenInfo> screens;
    std::optional<port::ScreenId> mainScreen;  // nullopt: the first screen
    std::optional<double> flipHeight;          // nullopt: height of the screen at origin 0,0

    std::vector<SimApp> apps;          // launch order
    std::vector<StackItem> stacking;   // front to back
    std::optional<std::int64_t> focusedWindow;
    std::optional<std::int32_t> frontmostPid;

    bool accessibilityTrusted = true;
    bool waylandSession = false;  // set accessibilityTrusted false with it, as the X11 backend does
    bool inputMonitoring = true;
    bool windowListAvailable = true;
    std::map<std::string, std::string, std::less<>> installedApps;  // bundle id -> path
    std::int32_t ownPid = 4242;
    bool openURLSucceeds = true;
    bool openApplicationSucceeds = true;
    std::int32_t launchedPid = 0;  // what openApplication reports as the started process

    SimApp* findApp(std::int32_t pid);
    const SimApp* findApp(std::int32_t pid) const;
    SimWindow* findWindow(std::int64_t number);
    SimApp* ownerOf(std::int64_t number);

    // The front-most window of the application in the stacking order, if any.
    std::optional<std::int64_t> frontWindowOf(std::int32_t pid) const;

    // Moves the window to the front of the stacking order (adding it when missing).
    void bringToFront(std::int64_t number);
    // Closes the window: gone from its application, the stacking order and focus.
    void closeWindow(std::int64_t number);
    // Carries out pending writes due by `now`, in the order they were made. Costs nothing
    // while no write is pending.
    void settle(double now);
    // Adds a position or size write to the window's queue; settle() carries it out.
    void queueWrite(SimWindow& window, PendingWrite write);

private:
    // Where a window number or pid was last found: apps[app].windows[window] and apps[app].
    // Tests edit the vectors directly, so every hit is checked and a miss searches afresh;
    // lookups stay constant-time while the model is unchanged.
    struct WindowSpot {
        std::size_t app = 0, window = 0;
    };
    std::optional<WindowSpot> spotOf(std::int64_t number) const;
    mutable std::unordered_map<std::int64_t, WindowSpot> windowSpots_;
    mutable std::unordered_map<std::int32_t, std::size_t> appSpots_;
    bool writesQueued_ = false;  // a write may be pending somewhere
};

}  // namespace qb::sim
