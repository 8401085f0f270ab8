// Floating, never-focused surfaces of the arrange layer: the panel, the two toasts and the
// window rings. Their controller alone sizes and places them; frames are bottom-left.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ports/Geometry.h"
#include "platform/ports/Task.h"

namespace qb::port {

// The kind decides what the surface shows (the panel's view, a toast's view, a ring).
enum class SurfaceKind { panel, agentToast, noticeToast, ring };

// Identity of a surface for as long as it lives; 0 names none.
struct SurfaceId {
    std::uint64_t value = 0;
    friend bool operator==(const SurfaceId&, const SurfaceId&) = default;
};

// Created hidden. Destroying a surface takes it off screen.
class OverlaySurface {
public:
    virtual ~OverlaySurface() = default;
    virtual SurfaceId id() const = 0;
    virtual SurfaceKind kind() const = 0;

    // Keeps the bottom-left origin; the frame takes the new size.
    virtual void setContentSize(Size size) = 0;
    virtual Rect frame() const = 0;
    virtual void setFrame(Rect frame, bool redraw) = 0;
    virtual void setFrameOrigin(Point origin) = 0;

    // Shows the surface above other windows without activating this program.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;

    // Runs `task` on the main thread once the surface, ordered front, has been drawn on screen
    // (at the latest after a short wait); at once where it is hidden or drawing is not seen.
    virtual void whenDrawn(Task task) {
        if (task) task();
    }

    // Click-through: mouse events reach the windows below.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;

    // The width in the screen's pixels the surface's view needs to show its texts whole, as
    // they stand now; 0 for a view that needs no width of its own.
    virtual double naturalWidth() { return 0; }

    // Rings only: the highlighted form; the surface redraws.
    virtual void setRingFocused(bool focused) = 0;

    // Rings only: where the ring is not drawn, as bottom-left frames in the screen's pixels
    // (the windows in front of the ringed one); empty draws the whole ring. The surface
    // redraws when they changed.
    virtual void setRingCovered(std::vector<Rect> covered) = 0;
};

class OverlaySurfaceFactory {
public:
    virtual ~OverlaySurfaceFactory() = default;

    // A new hidden surface with frame (0, 0, contentSize).
    virtual std::unique_ptr<OverlaySurface> createSurface(SurfaceKind kind, Size contentSize) = 0;

    // Frames are in the screens' pixels; the surfaces' views draw in points of this many pixels
    // (the toolkit's screen scale), so a caller sizing a surface for its view multiplies the
    // view's size in points by it.
    virtual double scale() const { return 1; }
};

}  // namespace qb::port
