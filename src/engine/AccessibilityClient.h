// The engine's one door to other applications' windows and to the screens: which windows can
// be tiled, which one has the focus or is in front, which screen a frame or a display number
// names, and the one write that moves a window. Keeps no state; every call asks the ports.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tile/Frame.h"
#include "core/tile/TileMotion.h"
#include "engine/LiveWindow.h"
#include "platform/ports/Ports.h"

namespace qb {

class AccessibilityClient {
public:
    // This program's bundle identifier: its own windows are never tiled.
    static constexpr std::string_view ownBundleIdentifier = "app.quillbay.mac";
    // The settings application whose window the onboarding closes.
    static constexpr std::string_view systemSettingsBundleIdentifier = "com.apple.systempreferences";
    // Windows narrower or lower than this are never tiled.
    static constexpr double minimumSide = 80;
    // A window and a window-list row are the same window when x, y, width and height each
    // differ by less than this.
    static constexpr double rowTolerance = 12;

    // Keeps references to the ports; they must outlive this client.
    explicit AccessibilityClient(const port::Ports& ports) : ports_(ports) {}

    // Main thread. The tileable windows: regular applications other than this program, in
    // workspace order, each application's windows in its "AXWindows" order; an app that runs
    // several processes (one per window, as xterm does) is listed once, where its first
    // process stands, its windows front to back across them. A window is kept
    // when it has a position and a size of at least 80 x 80, is a window (role), is no dialog,
    // is neither minimised nor full screen, and is matched to an on-screen window-list row of
    // its application. Rows are matched one to one: when the port knows the element's window
    // number only the row of that number counts, wherever it puts the window (it may have moved
    // between the two reads); otherwise the closest row within 12 points not yet taken does.
    // The id is "cg:" and the row's number. Empty without permission or window list.
    std::vector<LiveWindow> windows();

    // One row of the window list: the window's id as windows() gives it ("cg:" and its number)
    // and its frame.
    struct Stacked {
        std::string id;
        Frame frame;
        friend bool operator==(const Stacked&, const Stacked&) = default;
    };
    // Main thread. Every on-screen window of the window list, tileable or not, front to back:
    // what lies in front of a listed window. From the rows of windows()'s last listing while
    // nothing changed since.
    std::vector<Stacked> stacking();

    // Main thread. The tileable windows whose centre lies on `screen`, as screenContaining()
    // tells, in windows() order. Asks for the screens once, not once per window.
    std::vector<LiveWindow> windowsOn(const port::ScreenId& screen);

    // Main thread. The window with the keyboard focus, unfiltered (a dialog or this program's
    // window can be returned), with id "focus"; nullopt when there is none or it has no frame.
    std::optional<LiveWindow> focusedWindow();

    // Main thread. The listed window that is front-most in the window list; the first listed
    // window when no row matches one; nullopt when nothing is listed.
    std::optional<LiveWindow> frontWindow();

    // Any thread. Writes size and position in the given order, each dimension at least 1.
    // Failed writes are ignored.
    void setFrame(port::AxElement window, const Frame& frame, AxisWrite order);

    // Any thread. The sizes the window may take, when the port knows them.
    std::optional<port::SizeHints> sizeHints(port::AxElement window);

    // Any thread. The element's "AXPosition" and "AXSize"; nullopt when either is unreadable.
    std::optional<Frame> frameOf(port::AxElement window);

    // Main thread. The height that flips screen rectangles into the top-left space: the
    // primary screen's (the one at origin 0,0), as the screen port reports it.
    double primaryHeight();

    // Main thread. A screen's visible frame in the top-left space: its usable area.
    Frame usableArea(const port::ScreenInfo& screen);

    // Main thread. The screens sorted by left edge; screens whose left edges are within 1 point
    // of each other are sorted bottom first. Stable.
    std::vector<port::ScreenInfo> orderedScreens();

    // Main thread. The main screen, else the system's first screen (in the port's order, not
    // the leftmost); nullopt without screens.
    std::optional<port::ScreenInfo> mainScreen();

    // Main thread. The first ordered screen whose usable area holds the frame's centre (minimum
    // edges included, maximum edges excluded); else the main screen; else the first screen;
    // nullopt without screens.
    std::optional<port::ScreenInfo> screenContaining(const Frame& frame);

    // Main thread. The n-th ordered screen (1-based) for 1 <= n <= count; otherwise (no number,
    // out of range) the main screen, else the first screen; nullopt without screens.
    std::optional<port::ScreenInfo> screenAt(std::optional<int> number);

    // Main thread. Presses the close button of the largest settings window that has one;
    // does nothing when the settings application is not running.
    void closeSystemSettingsWindow();

private:
    struct Row {
        std::int64_t number = 0;
        std::int32_t pid = 0;
        Frame frame;
    };

    std::vector<Row> rows();
    std::vector<LiveWindow> windowsFrom(const std::vector<Row>& table);
    std::optional<port::ScreenInfo> mainOrFirst(const std::vector<port::ScreenInfo>& ordered);
    std::optional<port::ScreenInfo> screenContaining(const Frame& frame, const std::vector<port::ScreenInfo>& ordered,
                                                     double flip);

    port::Ports ports_;
    // The last listing, for the backend's generation and the installed apps it was made with.
    struct Listing {
        std::uint64_t generation = 0;
        std::shared_ptr<const std::vector<InstalledApp>> installed;
        std::vector<LiveWindow> windows;
        std::vector<Row> rows;
    };
    std::optional<Listing> listed_;
};

}  // namespace qb
