// Screens from RandR 1.5 monitors, in the bottom-left space of the screen port: the flip
// height is the height of the monitor at origin 0,0 (the root's height when none is there).
// The monitors, the root's size and the refresh rates are kept until the window cache's
// screen generation moves on; the docks' struts and the work area come from the window
// cache. Each answer starts with the cache's sync, so it sees every change made before it.
// Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ports/ScreenPort.h"
#include "platform/x11/X11Connection.h"

namespace qb::x11 {

class X11Screens : public port::ScreenPort {
public:
    explicit X11Screens(X11Connection& connection) : connection_(connection) {}

    // Active monitors in the server's order; ids are the monitors' name atoms; the refresh rate
    // is the mode's of the monitor's first output, 60 when the server reports none. The visible
    // frame is the monitor minus the docks' struts (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT);
    // without any strut, the monitor within _NET_WORKAREA of the current desktop. Without
    // RandR 1.5 the root is one screen.
    std::vector<port::ScreenInfo> screens() override;

    // The monitor holding most of the active window; without one, the RandR primary monitor,
    // else the one at origin 0,0, else the first.
    std::optional<port::ScreenId> mainScreen() override;

    double flipHeight() override;

private:
    struct Monitor {
        xcb_atom_t name = XCB_NONE;
        bool primary = false;
        port::Rect frame;  // top-left
        // The first output, whose mode gives the refresh rate; read only by screens(), since
        // the rate costs three more requests.
        std::uint32_t output = XCB_NONE;
    };
    // _NET_WM_STRUT_PARTIAL's twelve values: left, right, top, bottom, then the start and end
    // of each edge's span.
    using Strut = std::array<std::uint32_t, 12>;

    // What is kept between answers: the monitors (nothing read yet while `generation` is
    // empty), the root's size and the refresh rates read so far.
    struct Layout {
        std::optional<std::uint64_t> generation;
        std::vector<Monitor> monitors;
        double rootWidth = 0, rootHeight = 0;
        std::map<std::uint32_t, std::optional<double>> refresh;
    };

    // After the cache's sync: the kept layout, read again when the screens may have changed.
    // Call with lock_ held.
    Layout& current();
    std::vector<Monitor> readMonitors();
    // The struts of the clients that reserve an edge, the older whole-edge form widened; from
    // the cache as current() synced it.
    std::vector<Strut> struts();
    // _NET_WORKAREA of the current desktop, top-left; nullopt when unset.
    std::optional<port::Rect> workArea();
    // The monitor minus the struts that reach into it, top-left; the monitor itself when they
    // would leave nothing.
    static port::Rect strutArea(const port::Rect& monitor, const std::vector<Strut>& struts, double rootWidth,
                                double rootHeight);
    // The refresh rate of the output's current mode; nullopt when unknown.
    std::optional<double> refreshOf(std::uint32_t output);
    // refreshOf, kept in the layout. Call with lock_ held.
    std::optional<double> keptRefreshOf(std::uint32_t output);
    static double flipHeightOf(const std::vector<Monitor>& monitors, double rootHeight);

    X11Connection& connection_;
    std::mutex lock_;
    Layout layout_;
};

}  // namespace qb::x11
