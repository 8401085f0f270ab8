// The app's own windows (settings, first-run setup, new web app): key-capable top-level panels
// that the controller opens, places and closes by handle. Frames are content rectangles in the
// bottom-left space of the screen port, in its pixels. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ports/Geometry.h"

namespace qb::port {

// Names one panel for as long as it is open; 0 is never a panel.
using PanelHandle = std::uint64_t;

// The window manager's frame around a panel's content (title bar, borders), in the screen's
// pixels.
struct FrameInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    friend bool operator==(const FrameInsets&, const FrameInsets&) = default;
};

struct PanelSpec {
    std::string windowId;  // "settings", "onboarding", "new-app": chooses the content
    std::string title;
    Size contentSize;
    friend bool operator==(const PanelSpec&, const PanelSpec&) = default;
};

class PanelHostPort {
public:
    virtual ~PanelHostPort() = default;

    // Runs when a panel is about to close (its close button, the window manager, or close());
    // the handle is gone once the handler returns.
    virtual void setWillClose(std::function<void(PanelHandle)> handler) = 0;

    // Makes a hidden panel of that content size whose frame is (0, 0, width, height) until it
    // is placed. Never answers 0.
    virtual PanelHandle create(const PanelSpec& spec) = 0;

    // The panel's content frame; nullopt for a handle that is not open.
    virtual std::optional<Rect> frame(PanelHandle panel) = 0;
    virtual void setFrame(PanelHandle panel, const Rect& frame) = 0;
    virtual void setMinimumContentSize(PanelHandle panel, Size size) = 0;

    // Shows the panel, raises it and gives it the keyboard focus.
    virtual void makeKeyAndOrderFront(PanelHandle panel) = 0;
    // Shows the panel above other windows without taking the focus from another app.
    virtual void orderFrontRegardless(PanelHandle panel) = 0;

    // Closes the panel as its close button would; the close handler runs first.
    virtual void close(PanelHandle panel) = 0;

    // Closes the open tray menu, if any; panels and overlays stay.
    virtual void closeMenus() = 0;

    // The open panel that has the keyboard focus now, if any.
    virtual std::optional<PanelHandle> keyPanel() const = 0;

    // The window manager's frame around the panel: as it framed this panel, else as it framed
    // the last panel it did (a manager frames them all alike), else none.
    virtual FrameInsets frameInsets(PanelHandle) const { return {}; }
    // Runs when the manager framed a panel, or framed it anew: its frameInsets changed.
    virtual void setFramed(std::function<void(PanelHandle)>) {}

    // The height the panel's view needs at the panel's present width to show all it holds
    // without scrolling; nullopt for a view that fills whatever it is given.
    virtual std::optional<double> naturalHeight(PanelHandle) const { return std::nullopt; }

    // The panels' views draw in points of this many of the screen's pixels (the toolkit's
    // screen scale): a window's size in points times this is its size in frames.
    virtual double scale() const { return 1; }
};

}  // namespace qb::port
