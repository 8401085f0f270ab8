// A surface shares its state with the factory; destroying it drops the factory's copy.
#include "platform/linux/HeadlessOverlays.h"

#include <algorithm>
#include <utility>

namespace qb::linux_desktop {

// Keeps overlay surfaces as records in memory. createSurface makes one state and shares it between
// the returned HeadlessSurface and the factory's list; the setters write straight into it, so
// live() reports current values without asking the surfaces. The destructor reaches back into the
// factory through owner_, which is why the factory has to outlive its surfaces.
class HeadlessSurface : public port::OverlaySurface {
public:
    HeadlessSurface(HeadlessOverlays& owner, std::shared_ptr<HeadlessSurfaceState> state)
        : owner_(owner), state_(std::move(state)) {}
    ~HeadlessSurface() override {
        auto& states = owner_.states_;
        // Matches by pointer, not by content, and keeps the remaining states in creation order.
        states.erase(std::remove(states.begin(), states.end(), state_), states.end());
    }

    port::SurfaceId id() const override { return state_->id; }
    port::SurfaceKind kind() const override { return state_->kind; }
    void setContentSize(port::Size size) override {
        state_->frame.width = size.width;
        state_->frame.height = size.height;
    }
    port::Rect frame() const override { return state_->frame; }
    // The unnamed flag has no effect: the frame takes its new value at once.
    void setFrame(port::Rect frame, bool) override { state_->frame = frame; }
    void setFrameOrigin(port::Point origin) override {
        state_->frame.x = origin.x;
        state_->frame.y = origin.y;
    }
    void orderFront() override { state_->visible = true; }
    void orderOut() override { state_->visible = false; }
    bool isVisible() const override { return state_->visible; }
    void setIgnoresMouseEvents(bool ignores) override { state_->ignoresMouse = ignores; }
    void setRingFocused(bool focused) override { state_->ringFocused = focused; }
    void setRingCovered(std::vector<port::Rect> covered) override { state_->ringCovered = std::move(covered); }

private:
    HeadlessOverlays& owner_;
    std::shared_ptr<HeadlessSurfaceState> state_;
};

std::unique_ptr<port::OverlaySurface> HeadlessOverlays::createSurface(port::SurfaceKind kind, port::Size contentSize) {
    auto state = std::make_shared<HeadlessSurfaceState>();
    state->id = port::SurfaceId{nextId_++};
    state->kind = kind;
    state->frame = port::Rect{0, 0, contentSize.width, contentSize.height};
    // The list must take its copy before the move below, which leaves `state` null.
    states_.push_back(state);
    return std::make_unique<HeadlessSurface>(*this, std::move(state));
}

std::vector<HeadlessSurfaceState> HeadlessOverlays::live() const {
    std::vector<HeadlessSurfaceState> out;
    out.reserve(states_.size());
    // Copies the states themselves, so later changes to a surface do not show in a list already
    // returned.
    for (const auto& state : states_) out.push_back(*state);
    return out;
}

}  // namespace qb::linux_desktop
