#include "ui/overlay/QtOverlays.h"

#include <QApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QImage>
#include <QTimer>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/TileOverlay.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/DevicePixels.h"

namespace qb::ui {
namespace {

// The top-level window of a surface: keeps the view where it belongs and the window shaped to it.
// The panel shows its card at the card's own size, centred; on a screen too small for that the
// card is drawn scaled down to fit the window (the window keeps the size the controller gave
// it), and clicks on the drawing reach the card's controls.
class OverlayWindow : public QWidget {
public:
    OverlayWindow(port::SurfaceKind kind, OverlayView* view) : kind_(kind), view_(view) {
        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint;
        if (kind == port::SurfaceKind::ring) flags |= Qt::WindowTransparentForInput;
        setWindowFlags(flags);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        setFocusPolicy(Qt::NoFocus);
        forceAppearance(this, look::Appearance::dark);
        view_->setParent(this);
        view_->installEventFilter(this);
    }

    OverlayView* view() const { return view_; }
    // Told as the view is about to paint.
    void setOnPaint(std::function<void()> onPaint) { onPaint_ = std::move(onPaint); }
    // The panel's card is drawn scaled (below 1) to fit the window.
    double scale() const { return scale_; }

    // Without a compositor a window without a mask is an opaque box over whatever lies below,
    // so the mask is set the first time whatever the shape, and always before the window is
    // shown. A ring with nothing to show (its window lies wholly behind others) is taken off
    // the screen before it could lose its last shape.
    void reshape() {
        QRegion shape = view_->shape();
        shape = scale_ < 1 ? QTransform::fromTranslate(shown_.x(), shown_.y()).scale(scale_, scale_).map(shape)
                           : shape.translated(view_->pos());
        if (kind_ == port::SurfaceKind::ring && shape.isEmpty()) {
            if (isVisible()) hide();
            if (shaped_) return;
        }
        if (!shaped_ || shape != lastShape_) {
            shaped_ = true;
            lastShape_ = shape;
            // An empty mask would mean none: a shape outside the window shows nothing at all.
            setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
        }
    }
    // A ring shows nothing: it is not to be shown.
    bool showsNothing() const { return kind_ == port::SurfaceKind::ring && view_->shape().isEmpty(); }
    // A ring's view takes the window's size at once, shown or not (a hidden widget hears of its
    // resize only when shown), so the shape and the mask are the ones for that size before the
    // window is mapped.
    void fitRing() {
        if (kind_ != port::SurfaceKind::ring) return;
        view_->setGeometry(QRect(QPoint(), size()));
        reshape();
    }

    // After the view's state changed: a scaled drawing is not repainted by the card itself.
    void viewChanged() {
        if (kind_ == port::SurfaceKind::panel) placeCard();
        if (scale_ < 1) update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (kind_ == port::SurfaceKind::panel) placeCard();
        else view_->setGeometry(rect());
        reshape();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == view_ && event->type() == QEvent::LayoutRequest && kind_ == port::SurfaceKind::panel) {
            QTimer::singleShot(0, this, [this] { viewChanged(); });
        }
        if (watched == view_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::LayoutRequest)) {
            reshape();
        }
        if (watched == view_ && event->type() == QEvent::Paint && onPaint_) onPaint_();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (scale_ >= 1) return;
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.translate(shown_.topLeft());
        p.scale(scale_, scale_);
        view_->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    void mousePressEvent(QMouseEvent* e) override { forward(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { forward(e); }
    void mouseMoveEvent(QMouseEvent* e) override { forward(e); }

private:
    // The card at its own size (the layout's), centred, or scaled down when the window is
    // smaller; a scaled card's widgets stay laid out at full size outside the window.
    void placeCard() {
        if (QLayout* layout = view_->layout()) layout->activate();
        const QSize natural = view_->size();
        if (natural.isEmpty()) return;
        scale_ = std::min({1.0, double(width()) / natural.width(), double(height()) / natural.height()});
        const QSize shown(static_cast<int>(natural.width() * scale_), static_cast<int>(natural.height() * scale_));
        shown_ = QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
        view_->move(scale_ < 1 ? QPoint(-natural.width() - width(), 0) : shown_.topLeft());
        reshape();
    }
    // A click on the scaled drawing goes to the card's widget under it; the release and moves
    // to the widget that took the press.
    void forward(QMouseEvent* e) {
        if (scale_ >= 1) return;
        const QPointF at = (e->position() - QPointF(shown_.topLeft())) / scale_;
        QWidget* target = pressed_;
        if (e->type() == QEvent::MouseButtonPress || !target) {
            target = view_->childAt(at.toPoint());
            if (!target) target = view_;
        }
        if (e->type() == QEvent::MouseButtonPress) pressed_ = target;
        if (e->type() == QEvent::MouseButtonRelease) pressed_ = nullptr;
        const QPointF local = target->mapFrom(view_, at);
        QMouseEvent copy(e->type(), local, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
        QApplication::sendEvent(target, &copy);
        update();
    }

    port::SurfaceKind kind_;
    OverlayView* view_;
    QRegion lastShape_;
    bool shaped_ = false;  // a mask was set
    std::function<void()> onPaint_;
    double scale_ = 1;
    QRect shown_;
    QPointer<QWidget> pressed_;
};

// How long whenDrawn() waits for a paint that does not come (a window the server never exposes).
constexpr int drawnWaitMs = 100;

OverlayView* makeView(port::SurfaceKind kind, const OverlayModel& model) {
    switch (kind) {
        case port::SurfaceKind::panel: return new TileHud(model);
        case port::SurfaceKind::agentToast: return new AgentToast(model);
        case port::SurfaceKind::noticeToast: return new NoticeToast(model);
        case port::SurfaceKind::ring: return new RingView;
    }
    return new RingView;
}

}  // namespace

class QtOverlaySurface : public port::OverlaySurface {
public:
    QtOverlaySurface(QtOverlays& owner, port::SurfaceId id, port::SurfaceKind kind, port::Size size)
        : owner_(owner), id_(id), kind_(kind), frame_{0, 0, size.width, size.height} {
        // Rings come and go with every show of the layer: their windows are kept for reuse.
        if (kind == port::SurfaceKind::panel && owner.preparedPanel_) {
            window_ = static_cast<OverlayWindow*>(std::exchange(owner.preparedPanel_, nullptr));
        } else if (kind == port::SurfaceKind::ring && !owner.ringPool_.empty()) {
            window_ = static_cast<OverlayWindow*>(owner.ringPool_.back());
            owner.ringPool_.pop_back();
            static_cast<RingView*>(window_->view())->setFocused(false);
            static_cast<RingView*>(window_->view())->setCovered({});
        } else {
            window_ = new OverlayWindow(kind, makeView(kind, owner.model_));
        }
        place();
        window_->setOnPaint([this] { painted(); });
    }
    ~QtOverlaySurface() override {
        auto& list = owner_.surfaces_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (!window_) return;
        window_->setOnPaint({});
        window_->hide();
        if (kind_ == port::SurfaceKind::ring && owner_.ringPool_.size() < 12) owner_.ringPool_.push_back(window_.data());
        else delete window_.data();
    }

    port::SurfaceId id() const override { return id_; }
    port::SurfaceKind kind() const override { return kind_; }
    void setContentSize(port::Size size) override {
        frame_.width = size.width;
        frame_.height = size.height;
        place();
    }
    port::Rect frame() const override { return frame_; }
    void setFrame(port::Rect frame, bool) override {
        frame_ = frame;
        place();
    }
    void setFrameOrigin(port::Point origin) override {
        frame_.x = origin.x;
        frame_.y = origin.y;
        place();
    }
    // A ring already up where it was is left alone: raising it again would put it over the
    // panel and make the panel repaint when that is raised back, on every refresh. The focused
    // ring is raised again only when another ring went up after it.
    void orderFront() override {
        if (!window_) return;
        window_->fitRing();  // the mask for what the ring shows now, before any show
        if (window_->showsNothing()) {
            window_->hide();
            return;
        }
        if (kind_ == port::SurfaceKind::ring && window_->isVisible() && !moved_ &&
            (!ringFocused() || raisedAt_ == owner_.ringRaises_)) {
            return;
        }
        moved_ = false;
        window_->view()->refresh();
        window_->viewChanged();
        if (!window_->isVisible()) drawn_ = false;
        window_->show();
        window_->raise();
        if (kind_ == port::SurfaceKind::ring) {
            raisedAt_ = ++owner_.ringRaises_;
            owner_.raiseFloating();
        }
    }
    void orderOut() override {
        if (window_) window_->hide();
    }
    bool isVisible() const override { return window_ && window_->isVisible(); }
    // The tasks run from the loop once the paint that follows the show is done and flushed.
    void whenDrawn(port::Task task) override {
        if (!task) return;
        if (!window_ || !window_->isVisible() || drawn_) {
            task();
            return;
        }
        drawnTasks_.push_back(std::move(task));
        if (drawnTasks_.size() > 1) return;
        QTimer::singleShot(drawnWaitMs, window_.data(), [this, alive = std::weak_ptr<bool>(alive_), round = ++drawnRound_] {
            if (!alive.expired() && round == drawnRound_) runDrawnTasks();
        });
    }
    void setIgnoresMouseEvents(bool ignores) override {
        if (!window_ || window_->windowFlags().testFlag(Qt::WindowTransparentForInput) == ignores) return;
        const bool visible = window_->isVisible();
        window_->setWindowFlag(Qt::WindowTransparentForInput, ignores);
        window_->view()->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
        if (visible) window_->show();
    }
    double naturalWidth() override {
        if (!window_ || kind_ == port::SurfaceKind::ring) return 0;
        OverlayView* view = window_->view();
        view->refresh();  // the texts as the controller has them now
        if (QLayout* layout = view->layout()) layout->activate();
        const int logical = view->sizeHint().width();
        return logical > 0 ? std::ceil(logical * DevicePixels::scale()) : 0;
    }
    void setRingFocused(bool focused) override {
        if (auto* ring = dynamic_cast<RingView*>(window_ ? window_->view() : nullptr); ring && ring->focused() != focused) {
            ring->setFocused(focused);
            window_->reshape();
            moved_ = true;
        }
    }
    void setRingCovered(std::vector<port::Rect> covered) override {
        covered_ = std::move(covered);
        cover();
    }

    OverlayWindow* window() const { return window_; }

private:
    bool ringFocused() const {
        auto* ring = dynamic_cast<RingView*>(window_ ? window_->view() : nullptr);
        return ring && ring->focused();
    }
    void painted() {
        drawn_ = true;
        if (drawnTasks_.empty() || drawnQueued_) return;
        drawnQueued_ = true;
        QTimer::singleShot(0, window_.data(), [this, alive = std::weak_ptr<bool>(alive_)] {
            if (!alive.expired()) runDrawnTasks();
        });
    }
    void runDrawnTasks() {
        drawnQueued_ = false;
        ++drawnRound_;  // the wait for these is over
        auto tasks = std::move(drawnTasks_);
        drawnTasks_.clear();
        std::weak_ptr<bool> alive = alive_;
        for (auto& task : tasks) {
            if (alive.expired()) return;
            task();
        }
    }

    // Bottom-left frame in the screen's pixels to the window's top-left geometry in Qt's.
    void place() {
        if (!window_) return;
        const QRect g = DevicePixels::toLogicalFromBottomLeft(frame_.x, frame_.y, frame_.width, frame_.height,
                                                              owner_.screens_.flipHeight());
        if (window_->geometry() != g) {
            window_->setGeometry(g);
            moved_ = true;
            cover();
        }
    }
    // The covered parts in the ring's own logical pixels, each placed as a window on it would be.
    void cover() {
        auto* ring = dynamic_cast<RingView*>(window_ ? window_->view() : nullptr);
        if (!ring) return;
        const double flip = owner_.screens_.flipHeight();
        const QPoint origin = DevicePixels::toLogicalFromBottomLeft(frame_.x, frame_.y, frame_.width, frame_.height, flip).topLeft();
        QRegion covered;
        for (const port::Rect& r : covered_) {
            covered += DevicePixels::toLogicalFromBottomLeft(r.x, r.y, r.width, r.height, flip).translated(-origin);
        }
        if (ring->covered() == covered) return;
        ring->setCovered(covered);
        window_->reshape();
    }

    QtOverlays& owner_;
    port::SurfaceId id_;
    port::SurfaceKind kind_;
    port::Rect frame_;
    std::vector<port::Rect> covered_;  // rings: bottom-left, in the screen's pixels
    QPointer<OverlayWindow> window_;
    bool moved_ = true;  // placed or restyled since it was last ordered front
    std::uint64_t raisedAt_ = 0;  // the owner's ring raises when this one last went up
    bool drawn_ = false;  // painted since it was last shown
    bool drawnQueued_ = false;
    std::uint64_t drawnRound_ = 0;
    std::vector<port::Task> drawnTasks_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // queued work checks it
};

QtOverlays::QtOverlays(port::ScreenPort& screens) : screens_(screens) {}

QtOverlays::~QtOverlays() {
    unbind();
    for (QWidget* w : ringPool_) delete w;
    delete preparedPanel_;
}

void QtOverlays::bind(TileOverlay& overlay) {
    unbind();
    bound_ = &overlay;
    model_.overlay = &overlay;
    token_ = overlay.subscribe([this] { refreshViews(); });
    refreshViews();
}

void QtOverlays::unbind() {
    if (bound_) bound_->unsubscribe(token_);
    bound_ = nullptr;
    model_.overlay = nullptr;
}

void QtOverlays::setAgentChord(std::function<std::string()> chord) { model_.agentChord = std::move(chord); }

double QtOverlays::scale() const { return DevicePixels::scale(); }

std::unique_ptr<port::OverlaySurface> QtOverlays::createSurface(port::SurfaceKind kind, port::Size contentSize) {
    auto surface = std::make_unique<QtOverlaySurface>(*this, port::SurfaceId{nextId_++}, kind, contentSize);
    surfaces_.push_back(surface.get());
    return surface;
}

void QtOverlays::preparePanel() {
    if (preparedPanel_) return;
    for (auto* s : surfaces_) {
        if (s->kind() == port::SurfaceKind::panel) return;
    }
    auto* window = new OverlayWindow(port::SurfaceKind::panel, makeView(port::SurfaceKind::panel, model_));
    preparedPanel_ = window;
    OverlayView* view = window->view();
    view->refresh();
    window->ensurePolished();
    if (QLayout* layout = view->layout()) layout->activate();
    window->winId();  // the server's window, made now and mapped by the first show
    // One paint off screen loads the card's fonts and glyphs for the first real one.
    QImage scratch(view->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    view->render(&scratch);
}

std::vector<QtOverlays::Live> QtOverlays::live() const {
    std::vector<Live> out;
    for (auto* s : surfaces_) {
        if (s->window()) out.push_back({s->id(), s->kind(), s->window(), s->window()->view()});
    }
    return out;
}

void QtOverlays::refreshViews() {
    for (auto* s : surfaces_) {
        if (auto* w = s->window(); w && s->kind() != port::SurfaceKind::ring) {
            w->view()->refresh();
            w->viewChanged();
        }
    }
}

// The panel and the toasts stay above the rings and above windows raised since they showed:
// once, after the rings of this turn were raised.
void QtOverlays::raiseFloating() {
    if (raiseQueued_) return;
    raiseQueued_ = true;
    QTimer::singleShot(0, qApp, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        raiseQueued_ = false;
        for (auto* s : surfaces_) {
            if (auto* w = s->window(); w && s->kind() != port::SurfaceKind::ring && w->isVisible()) w->raise();
        }
    });
}

}  // namespace qb::ui
