// The arrange layer's surfaces as real windows: frameless, above other windows, never
// focused, outside the window manager (so no taskbar lists them and they sit exactly where
// placed), the rings and the notice transparent to the mouse. Each window is shaped to what
// its view draws, so without a compositor nothing opaque covers the windows below. The panel
// keeps the width the controller gives it (at most the screen's less 24): a card wider than
// that is drawn scaled down to fit. Frames arrive bottom-left in the screen's device pixels and
// are flipped with the screens' flip height, then handed to Qt in its logical pixels
// (DevicePixels). Main thread only.
#pragma once

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ports/OverlayPort.h"
#include "platform/ports/ScreenPort.h"
#include "ui/overlay/OverlayViews.h"

class QWidget;

namespace qb::ui {

class QtOverlaySurface;

class QtOverlays : public port::OverlaySurfaceFactory {
public:
    // The screens give the flip height; they must outlive the factory.
    explicit QtOverlays(port::ScreenPort& screens);
    ~QtOverlays() override;
    QtOverlays(const QtOverlays&) = delete;
    QtOverlays& operator=(const QtOverlays&) = delete;

    // The overlay whose state the views show; they refresh on each of its changes. Call before
    // the overlay creates surfaces, and unbind() before it goes away if this factory outlives it.
    void bind(TileOverlay& overlay);
    void unbind();
    // The configured agent chord for the agent toast; empty when the agent hot key is off.
    void setAgentChord(std::function<std::string()> chord);

    std::unique_ptr<port::OverlaySurface> createSurface(port::SurfaceKind kind, port::Size contentSize) override;
    // Qt's scale: the views draw in its logical pixels.
    double scale() const override;

    // Makes the panel's window ahead of the layer's first show, so that show only maps it: the
    // card's widgets laid out and painted once off screen (fonts and glyphs loaded) and the
    // window made on the server, unmapped and never focused. The next panel surface takes it.
    // Does nothing once a panel exists. Meant for an idle turn of the loop soon after start.
    void preparePanel();
    // The window preparePanel() made, until a panel surface takes it (tests).
    QWidget* preparedPanel() const { return preparedPanel_; }

    // The live surfaces' windows and views, in creation order (tests and benchmarks).
    struct Live {
        port::SurfaceId id;
        port::SurfaceKind kind;
        QWidget* window;
        OverlayView* view;
    };
    std::vector<Live> live() const;

private:
    friend class QtOverlaySurface;
    void refreshViews();
    void raiseFloating();

    port::ScreenPort& screens_;
    OverlayModel model_;
    TileOverlay* bound_ = nullptr;
    std::uint64_t token_ = 0;
    std::uint64_t nextId_ = 1;
    std::vector<QtOverlaySurface*> surfaces_;
    std::vector<QWidget*> ringPool_;  // hidden ring windows waiting for reuse
    QWidget* preparedPanel_ = nullptr;  // made ahead, hidden, waiting for the panel surface
    bool raiseQueued_ = false;
    std::uint64_t ringRaises_ = 0;  // rings raised so far: a focused ring goes back above any raised after it
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // queued work checks it
};

}  // namespace qb::ui
