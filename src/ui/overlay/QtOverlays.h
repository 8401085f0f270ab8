// The arrange layer's surfaces as real windows: frameless, above other windows, never
// focused, outside the window manager (so no taskbar lists them and they sit exactly where
// placed), the rings and the notice transparent to the mouse. Each window is shaped to what
// its view draws, so without a compositor nothing opaque covers the windows below. Frames
// arrive bottom-left and are flipped with the screens' flip height. Main thread only.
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
    bool raiseQueued_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // queued work checks it
};

}  // namespace qb::ui
