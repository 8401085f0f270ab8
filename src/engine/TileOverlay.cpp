// The arrange-layer overlay: sizing, placing and refreshing its surfaces, and the texts the
// views draw. Window frames and screens are in the screen's pixels; the surfaces' own sizes and
// distances are in points of the views, multiplied by the surfaces' scale.
#include "engine/TileOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/tile/DisplayNotice.h"
#include "core/tile/TileGeometry.h"
#include "core/tile/TileKeys.h"
#include "core/tile/TileSlot.h"

namespace qb {

namespace {

// In points.
constexpr double screenMargin = 24;   // the panels stay this much narrower than the screen
constexpr double edgeDistance = 28;   // panel above the bottom, agent toast below the top
constexpr double maxPanelWidth = 1080;
constexpr double focusedOutset = 5;   // the focused ring's line lies just outside the window
// In the screen's pixels, as the window frames they compare.
constexpr double slotTolerance = 28;  // a focused frame names a slot while closer than this
constexpr double sameOrigin = 8;      // a window of the focused app this close is the focused one

// Where the panel and the toasts go: the screen's visible frame, unless a panel's strut or a work
// area set wrongly leaves it too small for any of them.
port::Rect roomOn(const port::ScreenInfo& screen, double scale) {
    return screen.roomFor({port::smallestOwnWindow.width * scale, port::smallestOwnWindow.height * scale});
}

// The ring's frame (bottom-left space) with each side that reaches past the screen's edge, where
// the window itself does not, pulled back to that edge: a window flush with the screen keeps
// its ring in sight, drawn just inside its own edge.
port::Rect keptOnScreen(port::Rect ring, double windowBottom, const Frame& window, const port::Rect& screen) {
    double left = ring.minX(), right = ring.maxX(), bottom = ring.minY(), top = ring.maxY();
    const double windowTop = windowBottom + window.height;
    if (left < screen.minX() && window.x >= screen.minX()) left = screen.minX();
    if (right > screen.maxX() && window.maxX() <= screen.maxX()) right = screen.maxX();
    if (bottom < screen.minY() && windowBottom >= screen.minY()) bottom = screen.minY();
    if (top > screen.maxY() && windowTop <= screen.maxY()) top = screen.maxY();
    return {left, bottom, right - left, top - bottom};
}

bool near(double a, double b, double tolerance) { return std::abs(a - b) < tolerance; }

Frame times(const Frame& f, double k) { return {f.x * k, f.y * k, f.width * k, f.height * k}; }

}  // namespace

TileOverlay::TileOverlay(port::Ports ports, TapRunning tapRunning)
    : ports_(ports),
      ax_(ports_),
      tapRunning_(std::move(tapRunning)),
      tileKeys_(TileKeys::resolved({})),
      self_(std::make_shared<TileOverlay*>(this)) {}

TileOverlay::~TileOverlay() {
    for (auto* handle : {&timer_, &toastTimer_, &noticeTimer_}) {
        if (*handle) (*handle)->invalidate();
    }
}

void TileOverlay::prepare(bool fallback, double gap, std::vector<ResolvedTileChord> tileKeys,
                          port::Task openInputMonitoring) {
    setFallback(fallback);
    gap_ = gap;
    if (tileKeys_ != tileKeys) {
        tileKeys_ = std::move(tileKeys);
        changed();
    }
    openInputMonitoring_ = std::move(openInputMonitoring);
    ensure(panel_, port::SurfaceKind::panel, panelCreatedSize);
    placePanel(fallback_ ? fallbackPanelHeight : panelHeight);
}

void TileOverlay::show(bool fallback, double gap, std::vector<ResolvedTileChord> tileKeys,
                       port::Task openInputMonitoring) {
    prepare(fallback, gap, std::move(tileKeys), std::move(openInputMonitoring));
    panel_->orderFront();
    refresh();
    if (!timer_) timer_ = after(refreshInterval, true, &TileOverlay::refresh);
}

void TileOverlay::showPanelFirst(bool fallback, double gap, std::vector<ResolvedTileChord> tileKeys,
                                 port::Task openInputMonitoring, port::Task then) {
    prepare(fallback, gap, std::move(tileKeys), std::move(openInputMonitoring));
    // The subtitle needs the focused window alone; the rings need every window, and wait.
    if (ports_.accessibility.isProcessTrusted()) {
        const std::optional<LiveWindow> focused = ax_.focusedWindow();
        setText(subtitle_, focused ? subtitleFor(*focused) : "");
    } else {
        setText(subtitle_, "");
    }
    panel_->orderFront();
    if (!timer_) timer_ = after(refreshInterval, true, &TileOverlay::refresh);
    std::weak_ptr<TileOverlay*> weak = self_;
    panel_->whenDrawn([weak, then = std::move(then)] {
        std::uint64_t before = 0;
        if (auto self = weak.lock()) before = (*self)->refreshes_;
        if (then) then();
        if (auto self = weak.lock(); self && (*self)->refreshes_ == before) (*self)->refresh();
    });
}

void TileOverlay::hide() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (panel_) panel_->orderOut();
    clearRings();
    setText(subtitle_, "");
}

void TileOverlay::showNotice(std::string text, std::optional<Frame> near) {
    // Longer sentences (an app's name in them) get a wider toast, up to a limit.
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    const port::Size size{std::clamp(28 + 7.5 * static_cast<double>(characters), noticeSize.width, maxNoticeWidth),
                          noticeSize.height};
    const double s = ports_.overlays.scale();
    setText(notice_, std::move(text));
    port::OverlaySurface& panel = ensure(noticePanel_, port::SurfaceKind::noticeToast, size);
    panel.setContentSize({size.width * s, size.height * s});

    std::optional<port::ScreenInfo> screen;
    if (near) screen = ax_.screenContaining(*near);
    if (!screen) screen = ax_.mainScreen();
    if (screen) {
        const double flip = ax_.primaryHeight();
        // Laid out in points, as the toast's margins are.
        const port::Rect room = roomOn(*screen, s);
        const Frame area = times(topLeftFrame({room.x, room.y, room.width, room.height}, flip), 1 / s);
        const std::optional<Frame> nearPoints = near ? std::optional<Frame>(times(*near, 1 / s)) : std::nullopt;
        const Frame placed = times(displayNoticeFrame(nearPoints, {size.width, size.height}, area), s);
        const Frame rect = bottomLeftFrame(placed, flip);
        panel.setFrame({rect.x, rect.y, rect.width, rect.height}, false);
    }

    panel.setIgnoresMouseEvents(true);
    panel.orderFront();
    if (noticeTimer_) noticeTimer_->invalidate();
    noticeTimer_ = after(noticeSeconds, false, &TileOverlay::hideNotice);
}

void TileOverlay::showAgentToast(std::string_view terminalName, std::string_view command) {
    setText(agentToast_, "Opening agent in " + std::string(terminalName));
    setText(agentDetail_, std::string(command) + " \u00B7 ~/.config/quillbay");

    port::OverlaySurface& panel = ensure(toastPanel_, port::SurfaceKind::agentToast, agentToastSize);
    if (auto screen = ax_.mainScreen()) {
        const double s = ports_.overlays.scale();
        const port::Rect v = roomOn(*screen, s);
        // Wider than its size when the terminal's name needs it (large text), never wider than
        // the screen less its margins.
        const double wanted = std::max(agentToastSize.width * s, panel.naturalWidth());
        panel.setContentSize({std::min(v.width - screenMargin * s, wanted), agentToastSize.height * s});
        const port::Rect f = panel.frame();
        panel.setFrameOrigin({v.midX() - f.width / 2, v.maxY() - f.height - edgeDistance * s});
    }
    panel.orderFront();
    if (toastTimer_) toastTimer_->invalidate();
    toastTimer_ = after(agentToastSeconds, false, &TileOverlay::hideAgentToast);
}

bool TileOverlay::owns(port::SurfaceId surface) const {
    if (surface == port::SurfaceId{}) return false;
    for (const Surface* panel : {&panel_, &toastPanel_, &noticePanel_}) {
        if (*panel && (*panel)->id() == surface) return true;
    }
    return std::any_of(rings_.begin(), rings_.end(), [&](const Surface& ring) { return ring->id() == surface; });
}

void TileOverlay::openInputMonitoring() const {
    if (openInputMonitoring_) openInputMonitoring_();
}

std::uint64_t TileOverlay::subscribe(Observer observer) {
    const std::uint64_t token = nextObserver_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void TileOverlay::unsubscribe(std::uint64_t token) { observers_.erase(token); }

void TileOverlay::refresh() {
    ++refreshes_;
    if (!panel_ || !panel_->isVisible()) return;

    const bool running = tapRunning_ && tapRunning_();
    if (fallback_ != !running) {
        setFallback(!running);
        placePanel(running ? panelHeight : fallbackPanelHeight);
    }

    // Asked again on every refresh, so rings appear once permission is granted.
    if (!ports_.accessibility.isProcessTrusted()) {
        setText(subtitle_, "");
        clearRings();
        return;
    }

    const std::vector<LiveWindow> windows = ax_.windows();
    const std::optional<LiveWindow> focused = ax_.focusedWindow();
    setText(subtitle_, focused ? subtitleFor(*focused) : "");
    updateRings(windows, focused);
}

void TileOverlay::placePanel(double height) {
    if (!panel_) return;
    auto screen = ax_.mainScreen();
    if (!screen) return;
    const double s = ports_.overlays.scale();
    const port::Rect v = roomOn(*screen, s);
    panel_->setContentSize({std::min(v.width - screenMargin * s, maxPanelWidth * s), height * s});
    const port::Rect f = panel_->frame();
    panel_->setFrameOrigin({v.midX() - f.width / 2, v.minY() + edgeDistance * s});
}

std::string TileOverlay::subtitleFor(const LiveWindow& focused) {
    std::string name = focused.title.empty() ? "Focused window" : focused.title;
    auto screen = ax_.screenContaining(focused.frame);
    if (!screen) return name;

    const Frame area = ax_.usableArea(*screen);
    const Frame& f = focused.frame;
    for (TileSlot slot : allTileSlots) {
        const Frame r = frameForTile(slot, area, gap_);
        if (near(f.x, r.x, slotTolerance) && near(f.y, r.y, slotTolerance) &&
            near(f.width, r.width, slotTolerance) && near(f.height, r.height, slotTolerance)) {
            return name + " \u00B7 " + std::string(tileSlotName(slot));
        }
    }
    return name;
}

void TileOverlay::updateRings(const std::vector<LiveWindow>& windows, const std::optional<LiveWindow>& focused) {
    const std::size_t count = std::min(windows.size(), maxRings);
    while (rings_.size() < count) {
        Surface ring = ports_.overlays.createSurface(port::SurfaceKind::ring, {});
        ring->setIgnoresMouseEvents(true);
        rings_.push_back(std::move(ring));
    }
    while (rings_.size() > count) {
        rings_.back()->orderOut();
        rings_.pop_back();
    }

    const double flip = ax_.primaryHeight();
    // A ring is drawn above every window, so where windows in front of its own lie over it, it
    // would cross their content: those parts are left out.
    std::vector<AccessibilityClient::Stacked> stacking;
    if (count > 0) stacking = ax_.stacking();
    const auto coveredParts = [&](const LiveWindow& w, const port::Rect& ring) {
        std::vector<port::Rect> covered;
        for (const auto& above : stacking) {
            if (above.id == w.id) return covered;
            const port::Rect r{above.frame.x, flip - above.frame.y - above.frame.height, above.frame.width,
                               above.frame.height};
            if (r.minX() < ring.maxX() && ring.minX() < r.maxX() && r.minY() < ring.maxY() && ring.minY() < r.maxY()) {
                covered.push_back(r);
            }
        }
        return std::vector<port::Rect>{};  // not in the stacking: nothing known to lie in front
    };
    // Whole pixels, so the ring's edges fall on the window's pixel grid.
    const double outset = std::round(focusedOutset * ports_.overlays.scale());
    // The focused window's ring goes last, so it lies above the outlines of the windows beside it.
    for (const bool focusedPass : {false, true}) {
        for (std::size_t i = 0; i < count; ++i) {
            const LiveWindow& w = windows[i];
            // The focused window's id is always "focus", so it is recognised by its owner and
            // origin; a second window of that app stacked on the same spot is highlighted too.
            const bool isFocused = focused && w.pid == focused->pid && near(w.frame.x, focused->frame.x, sameOrigin) &&
                                   near(w.frame.y, focused->frame.y, sameOrigin);
            if (isFocused != focusedPass) continue;
            const double e = isFocused ? outset : 0;
            port::Rect frame{w.frame.x - e, flip - w.frame.y - w.frame.height - e, w.frame.width + 2 * e,
                             w.frame.height + 2 * e};
            const double windowBottom = flip - w.frame.y - w.frame.height;
            if (auto screen = isFocused ? ax_.screenContaining(w.frame) : std::nullopt) {
                frame = keptOnScreen(frame, windowBottom, w.frame, screen->frame);
            }
            port::OverlaySurface& ring = *rings_[i];
            ring.setFrame(frame, true);
            ring.setRingFocused(isFocused);
            ring.setRingCovered(coveredParts(w, frame));
            ring.orderFront();
        }
    }
}

void TileOverlay::clearRings() {
    for (auto& ring : rings_) ring->orderOut();
    rings_.clear();
}

port::OverlaySurface& TileOverlay::ensure(Surface& field, port::SurfaceKind kind, port::Size contentSize) {
    const double s = ports_.overlays.scale();
    if (!field) field = ports_.overlays.createSurface(kind, {contentSize.width * s, contentSize.height * s});
    return *field;
}

std::shared_ptr<port::TimerHandle> TileOverlay::after(double seconds, bool repeats, void (TileOverlay::*action)()) {
    std::weak_ptr<TileOverlay*> weak = self_;
    return ports_.mainLoop.schedule(seconds, repeats, [weak, action] {
        if (auto self = weak.lock()) ((*self)->*action)();
    });
}

void TileOverlay::hideNotice() {
    if (noticeTimer_) noticeTimer_->invalidate();
    noticeTimer_.reset();
    if (noticePanel_) noticePanel_->orderOut();
    setText(notice_, "");
}

void TileOverlay::hideAgentToast() {
    if (toastTimer_) toastTimer_->invalidate();
    toastTimer_.reset();
    if (toastPanel_) toastPanel_->orderOut();
}

void TileOverlay::setHeldChords(std::vector<std::string> chords) {
    if (heldChords_ == chords) return;
    heldChords_ = std::move(chords);
    changed();
}

void TileOverlay::setFallback(bool value) {
    if (fallback_ == value) return;
    fallback_ = value;
    changed();
}

void TileOverlay::setText(std::string& field, std::string value) {
    if (field == value) return;
    field = std::move(value);
    changed();
}

void TileOverlay::changed() {
    // A copy: an observer may subscribe or unsubscribe while being told.
    const auto observers = observers_;
    for (const auto& [token, observer] : observers) {
        if (observer) observer();
    }
}

}  // namespace qb
