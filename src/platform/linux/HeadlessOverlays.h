// Overlay surfaces with nothing on screen: the arrange-layer panel, toasts and rings keep
// their size, frame and visibility, so the controller runs unchanged, but no window is drawn.
// Stands in until the Qt views exist. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ports/OverlayPort.h"

namespace qb::linux_desktop {

struct HeadlessSurfaceState {
    port::SurfaceId id;
    port::SurfaceKind kind = port::SurfaceKind::panel;
    port::Rect frame;  // bottom-left
    bool visible = false;
    bool ignoresMouse = false;
    bool ringFocused = false;
    std::vector<port::Rect> ringCovered;
    friend bool operator==(const HeadlessSurfaceState&, const HeadlessSurfaceState&) = default;
};

class HeadlessOverlays : public port::OverlaySurfaceFactory {
public:
    // The factory must outlive its surfaces.
    std::unique_ptr<port::OverlaySurface> createSurface(port::SurfaceKind kind, port::Size contentSize) override;

    // The surfaces alive now, in creation order.
    std::vector<HeadlessSurfaceState> live() const;

private:
    friend class HeadlessSurface;
    std::vector<std::shared_ptr<HeadlessSurfaceState>> states_;
    std::uint64_t nextId_ = 1;
};

}  // namespace qb::linux_desktop
