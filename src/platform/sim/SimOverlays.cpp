// Simulated overlay surfaces: a surface writes through to its record, which outlives it.
#include "platform/sim/SimOverlays.h"

#include <utility>

namespace qb::sim {

// Hands out overlay surfaces whose state lives in a record shared by the surface and the factory's
// list. createSurface() makes both; the surface's setters then change the record in place, while
// all(), of() and find() return copies that later writes don't touch. Work given to whenDrawn()
// runs at once or joins the factory's queue until drawHeld(). A surface keeps a plain reference to
// its factory, so the factory must outlive it.
class SimSurfaceAccess {
public:
    // Reaches the factory's private queue for SimSurface, which the header cannot befriend because
    // it sits in an unnamed namespace.
    static void whenDrawn(SimOverlays& owner, bool visible, port::Task task) {
        if (!task) return;
        // Visibility counts at the moment of the call: with holding on, a task given before
        // orderFront() runs right away, one given after it waits.
        if (owner.holdDrawing_ && visible) {
            owner.held_.push_back(std::move(task));
        } else {
            task();
        }
    }
};

namespace {

class SimSurface : public port::OverlaySurface {
public:
    SimSurface(SimOverlays& owner, std::shared_ptr<SurfaceRecord> record) : owner_(owner), record_(std::move(record)) {}
    ~SimSurface() override {
        // The record stays listed, so all() and find() still return it; of() skips it from here
        // on.
        record_->alive = false;
        record_->visible = false;
    }

    port::SurfaceId id() const override { return record_->id; }
    port::SurfaceKind kind() const override { return record_->kind; }
    void setContentSize(port::Size size) override {
        record_->frame.width = size.width;
        record_->frame.height = size.height;
    }
    port::Rect frame() const override { return record_->frame; }
    void setFrame(port::Rect frame, bool redraw) override {
        record_->frame = frame;
        if (redraw) ++record_->redrawCount;
    }
    void setFrameOrigin(port::Point origin) override {
        record_->frame.x = origin.x;
        record_->frame.y = origin.y;
    }
    void orderFront() override {
        record_->visible = true;
        ++record_->orderFrontCount;
    }
    void orderOut() override { record_->visible = false; }
    bool isVisible() const override { return record_->visible; }
    void whenDrawn(port::Task task) override { SimSurfaceAccess::whenDrawn(owner_, record_->visible, std::move(task)); }
    void setIgnoresMouseEvents(bool ignores) override { record_->ignoresMouse = ignores; }
    double naturalWidth() override {
        const auto found = owner_.naturalWidths.find(record_->kind);
        return found == owner_.naturalWidths.end() ? 0 : found->second;
    }
    void setRingFocused(bool focused) override {
        record_->ringFocused = focused;
        ++record_->redrawCount;
    }
    void setRingCovered(std::vector<port::Rect> covered) override { record_->ringCovered = std::move(covered); }

private:
    SimOverlays& owner_;
    std::shared_ptr<SurfaceRecord> record_;
};

}  // namespace

std::unique_ptr<port::OverlaySurface> SimOverlays::createSurface(port::SurfaceKind kind, port::Size contentSize) {
    auto record = std::make_shared<SurfaceRecord>();
    record->id = {nextId_++};
    record->kind = kind;
    record->frame = {0, 0, contentSize.width, contentSize.height};
    // The list copies the pointer before the next line moves it into the surface.
    records_.push_back(record);
    return std::make_unique<SimSurface>(*this, std::move(record));
}

void SimOverlays::drawHeld() {
    // Moved out first, so a task that asks for held drawing again waits for the next drawHeld()
    // instead of growing the vector being walked.
    auto tasks = std::move(held_);
    held_.clear();
    for (auto& task : tasks) task();
}

std::vector<SurfaceRecord> SimOverlays::all() const {
    std::vector<SurfaceRecord> out;
    for (const auto& record : records_) out.push_back(*record);
    return out;
}

std::vector<SurfaceRecord> SimOverlays::of(port::SurfaceKind kind, bool visibleOnly) const {
    std::vector<SurfaceRecord> out;
    for (const auto& record : records_) {
        if (record->kind != kind || !record->alive || (visibleOnly && !record->visible)) continue;
        out.push_back(*record);
    }
    return out;
}

std::optional<SurfaceRecord> SimOverlays::find(port::SurfaceId id) const {
    for (const auto& record : records_) {
        if (record->id == id) return *record;
    }
    return std::nullopt;
}

}  // namespace qb::sim
