// Simulated overlay surfaces: each created surface leaves a record of its size, frame,
// visibility and flags that the test reads, also after the surface is destroyed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ports/OverlayPort.h"

namespace qb::sim {

struct SurfaceRecord {
    port::SurfaceId id;
    port::SurfaceKind kind = port::SurfaceKind::panel;
    port::Rect frame;  // bottom-left
    bool visible = false;
    bool ignoresMouse = false;
    bool ringFocused = false;
    std::vector<port::Rect> ringCovered;  // bottom-left
    bool alive = true;
    int orderFrontCount = 0;
    int redrawCount = 0;  // frame changes with redraw, and ring focus changes
};

class SimOverlays : public port::OverlaySurfaceFactory {
public:
    std::unique_ptr<port::OverlaySurface> createSurface(port::SurfaceKind kind, port::Size contentSize) override;

    // Every surface ever created, in creation order.
    std::vector<SurfaceRecord> all() const;
    // Live surfaces of a kind, in creation order; `visibleOnly` keeps the ones on screen.
    std::vector<SurfaceRecord> of(port::SurfaceKind kind, bool visibleOnly = false) const;
    std::optional<SurfaceRecord> find(port::SurfaceId id) const;

    // The width the views of a kind need (naturalWidth()); none unless a test sets one.
    std::map<port::SurfaceKind, double> naturalWidths;

    // The views' scale a test sets (1.5 for a desktop at Xft.dpi 144).
    double scale() const override { return scale_; }
    void setScale(double scale) { scale_ = scale; }

    // Surfaces draw at once unless held: then whenDrawn() work on a visible surface waits for
    // drawHeld().
    void holdDrawing(bool hold) { holdDrawing_ = hold; }
    void drawHeld();

private:
    friend class SimSurfaceAccess;
    std::vector<std::shared_ptr<SurfaceRecord>> records_;
    bool holdDrawing_ = false;
    double scale_ = 1;
    std::vector<port::Task> held_;
    std::uint64_t nextId_ = 1;
};

}  // namespace qb::sim
