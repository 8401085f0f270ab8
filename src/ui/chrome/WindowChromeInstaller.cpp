/*
 * Gives windows a frameless slim look, keeps it in place, and moves or resizes them without a
 * system title bar. The state lives on the window as dynamic properties; the TitlebarGuard, an
 * event filter on the window, reads them as events come in, conceals the title bar again and lays
 * out the EdgeGrip bands. Drags start in startWindowDrag, wait in a PendingDrag until the pointer
 * has gone far enough, then go to the drag hook or, without one, to the window system with
 * ManualMove as fallback. The absorb step uses the title bar height that concealment measured.
 */
#include "ui/chrome/WindowChromeInstaller.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <array>
#include <cmath>

#include "core/look/ChromeGeometry.h"

namespace qb::ui {
namespace {

constexpr const char* presizedMark = "qbPresized";
constexpr const char* absorbedMark = "qbTitlebarAbsorbed";
constexpr const char* hiddenTitlebarMark = "qbHiddenTitlebar";  // pixels, as the manager drew it
constexpr const char* wantsSlimMark = "qbWantsSlim";
constexpr const char* movableMark = "qbMovableByBackground";
constexpr const char* guardName = "qbTitlebarGuard";
constexpr int edgeBand = 5;

// One hook for the whole program, filled by setWindowDragHook; while it is empty, PendingDrag
// moves the window itself.
WindowDragHook& dragHook() {
    static WindowDragHook hook;
    return hook;
}

bool flag(const QWidget* window, const char* mark) {
    const QVariant v = window->property(mark);
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Changing flags hides a visible window, so they change only when they differ.
void setFrameless(QWidget* window, bool frameless) {
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, frameless);
    // A guarded window gets this as a Show event and calls concealSystemTitlebar, which can come
    // back here; by then the flag matches and the early return ends it.
    if (visible) window->show();
}

// Moves the window by hand while the button is held, for window managers without a move request.
class ManualMove : public QObject {
public:
    // The offset is taken from the frame's corner because move() places the frame. With the frame
    // at (100, 50) and a grab at (130, 60) it is (30, 10), so a pointer at (200, 100) puts the
    // window at (170, 90).
    ManualMove(QWidget* window, QPoint grab) : window_(window), offset_(grab - window->frameGeometry().topLeft()) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (!window_) {
            deleteLater();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            const auto* me = static_cast<QMouseEvent*>(event);
            window_->move(me->globalPosition().toPoint() - offset_);
            return true;
        }
        // The release is passed on, so the widget that took the press still gets it; deletion is
        // deferred because this object is still handling the event.
        if (event->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPoint offset_;
};

// Resizes by hand from one edge set while the button is held.
class ManualResize : public QObject {
public:
    ManualResize(QWidget* window, Qt::Edges edges, QPoint grab)
        : window_(window), edges_(edges), grab_(grab), start_(window->geometry()) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (!window_) {
            deleteLater();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            const QPoint d = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - grab_;
            QRect r = start_;
            // The cap holds the opposite edge still: past the minimum width the window would
            // otherwise slide right. With left 100, right 499 and a minimum of 300, a drag of 150
            // asks for 250 and gets 199.
            if (edges_ & Qt::LeftEdge) r.setLeft(std::min(r.left() + d.x(), r.right() - window_->minimumWidth()));
            if (edges_ & Qt::RightEdge) r.setRight(r.right() + d.x());
            if (edges_ & Qt::TopEdge) r.setTop(std::min(r.top() + d.y(), r.bottom() - window_->minimumHeight()));
            if (edges_ & Qt::BottomEdge) r.setBottom(r.bottom() + d.y());
            window_->setGeometry(r);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    Qt::Edges edges_;
    QPoint grab_;
    QRect start_;
};

// An invisible band along an edge or corner of a frameless window that resizes it.
class EdgeGrip : public QWidget {
public:
    EdgeGrip(QWidget* window, Qt::Edges edges) : QWidget(window), edges_(edges) {
        setObjectName(QStringLiteral("qbEdgeGrip"));
        setAttribute(Qt::WA_NoSystemBackground);
        const bool horizontal = edges == Qt::LeftEdge || edges == Qt::RightEdge;
        const bool vertical = edges == Qt::TopEdge || edges == Qt::BottomEdge;
        const bool mainDiagonal = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        setCursor(horizontal ? Qt::SizeHorCursor : vertical ? Qt::SizeVerCursor : mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
    }
    // Side bands stop short of the corners so the corner grips keep their own squares. In an 800
    // by 600 window the left band is 5 wide and 590 high at y 5, and the bottom-right corner is a
    // 5 by 5 square at (795, 595).
    void place() {
        const QRect r = parentWidget()->rect();
        const int b = edgeBand;
        int x = 0, y = 0, w = r.width(), h = r.height();
        if (edges_ & Qt::LeftEdge) w = b;
        if (edges_ & Qt::RightEdge) x = r.width() - b, w = b;
        if (edges_ & Qt::TopEdge) h = b;
        if (edges_ & Qt::BottomEdge) y = r.height() - b, h = b;
        if (edges_ == Qt::LeftEdge || edges_ == Qt::RightEdge) y = b, h = r.height() - 2 * b;
        if (edges_ == Qt::TopEdge || edges_ == Qt::BottomEdge) x = b, w = r.width() - 2 * b;
        setGeometry(x, y, w, h);
        raise();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        QWidget* window = parentWidget();
        QWindow* handle = window->windowHandle();
        // The window system is asked first; ManualResize takes over when there is no handle or the
        // request is refused, and deletes itself at the release.
        if (!(handle && handle->startSystemResize(edges_))) new ManualResize(window, edges_, event->globalPosition().toPoint());
        event->accept();
    }

private:
    Qt::Edges edges_;
};

// Lives on the window as its child; puts the slim look back on activation, resizes and state
// changes, keeps the resize grips on top, and drags panels by their background.
class TitlebarGuard : public QObject {
public:
    explicit TitlebarGuard(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QLatin1String(guardName));
        window->installEventFilter(this);
        static constexpr std::array<Qt::Edges, 8> edges = {
            Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge,
            Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
            Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge};
        for (Qt::Edges e : edges) grips_.push_back(new EdgeGrip(window, e));
    }

    void placeGrips() {
        // A maximized or full-screen window has no free edges to pull, and one set back to
        // standard has the system's own frame.
        const bool on = WindowChromeInstaller::wantsSlim(window_) && !window_->isMaximized() && !window_->isFullScreen();
        for (EdgeGrip* grip : grips_) {
            grip->setVisible(on);
            if (on) grip->place();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::WindowActivate:
            case QEvent::Resize:
            case QEvent::WindowStateChange:
            case QEvent::Show:
                WindowChromeInstaller::concealSystemTitlebar(window_);
                placeGrips();
                break;
            case QEvent::ChildAdded:
                // A new child is stacked above the grips, so they are raised again. placing_ keeps
                // a child event sent during that work from starting it over.
                if (!placing_) {
                    placing_ = true;
                    placeGrips();
                    placing_ = false;
                }
                break;
            case QEvent::MouseButtonPress: {
                // Reaches the window only when no widget inside took the press.
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton && WindowChromeInstaller::movableByBackground(window_)) {
                    startWindowDrag(window_, me);
                    return true;
                }
                break;
            }
            default:
                break;
        }
        return false;
    }

private:
    QWidget* window_;
    std::vector<EdgeGrip*> grips_;
    bool placing_ = false;
};

TitlebarGuard* guardOf(const QWidget* window) {
    return window->findChild<TitlebarGuard*>(QLatin1String(guardName), Qt::FindDirectChildrenOnly);
}

void installGuard(QWidget* window) {
    if (!guardOf(window)) new TitlebarGuard(window);
}

void applySlimLook(QWidget* window, bool movable) {
    // The marks come first: concealSystemTitlebar does nothing until wantsSlim is true, and the
    // guard reads both.
    window->setProperty(wantsSlimMark, true);
    window->setProperty(movableMark, movable);
    WindowChromeInstaller::concealSystemTitlebar(window);
    installGuard(window);
    if (auto* guard = guardOf(window)) guard->placeGrips();
}

}  // namespace

namespace WindowChromeInstaller {

void markPresized(QWidget* window) { window->setProperty(presizedMark, true); }
void applySlim(QWidget* window) { applySlimLook(window, false); }
void applyPanel(QWidget* window) { applySlimLook(window, true); }

void applyStandard(QWidget* window) {
    // Clearing the mark before the flag change matters: setFrameless may show the window again,
    // and the guard would answer that Show by hiding the title bar once more. The guard itself
    // stays, with its grips hidden and background dragging off.
    window->setProperty(wantsSlimMark, false);
    window->setProperty(movableMark, false);
    setFrameless(window, false);
    if (auto* guard = guardOf(window)) guard->placeGrips();
}

void concealSystemTitlebar(QWidget* window) {
    if (!window || !wantsSlim(window)) return;
    // The manager's title bar, measured while it is still there.
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint) && window->isVisible() && window->windowHandle()) {
        // absorbTitlebarIfNeeded reads this later as its inset; once the window is frameless the
        // title bar can no longer be measured.
        window->setProperty(hiddenTitlebarMark, window->windowHandle()->frameMargins().top());
    }
    setFrameless(window, true);
    // The content fills the whole window, the strip where the title bar was included.
    if (QLayout* layout = window->layout(); layout && layout->contentsMargins() != QMargins()) {
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

void absorbTitlebarIfNeeded(QWidget* window) {
    if (!window) return;
    const QRect g = window->geometry();
    look::TitlebarAbsorb state;
    state.presized = isPresized(window);
    state.absorbed = isAbsorbed(window);
    state.wantsSlim = wantsSlim(window);
    // The content covers the whole window, the strip under the hidden bar included.
    state.inset = window->property(hiddenTitlebarMark).toDouble();
    state.contentHeight = g.height();
    // Bottom-left against any common height: only the kept top edge matters here.
    state.frame = look::flipped({double(g.x()), double(g.y()), double(g.width()), double(g.height())}, 0);
    const auto absorbed = look::absorbedTitlebarFrame(state);
    if (!absorbed) return;  // a later call tries again
    // Flipping against 0 twice restores the top edge: top 100 with height 600 becomes y -700, and
    // flipping back gives 700 - 600 = 100.
    const look::Box top = look::flipped(*absorbed, 0);
    window->setGeometry(static_cast<int>(std::lround(top.x)), static_cast<int>(std::lround(top.y)),
                        static_cast<int>(std::lround(top.width)), static_cast<int>(std::lround(top.height)));
    window->setProperty(absorbedMark, true);
}

bool wantsSlim(const QWidget* window) { return flag(window, wantsSlimMark); }
bool isAbsorbed(const QWidget* window) { return flag(window, absorbedMark); }
bool isPresized(const QWidget* window) { return flag(window, presizedMark); }
bool movableByBackground(const QWidget* window) { return flag(window, movableMark); }
bool hasGuard(const QWidget* window) { return guardOf(window) != nullptr; }

}  // namespace WindowChromeInstaller

void setWindowDragHook(WindowDragHook hook) { dragHook() = std::move(hook); }

namespace {

// A press that may become a drag: the move starts once the pointer has gone the drag distance
// with the button held, and never for a click. A move the window manager starts after the
// button is already up (a quick click) would follow the pointer until the next click.
class PendingDrag : public QObject {
public:
    PendingDrag(QWidget* window, QPoint press) : window_(window), press_(press) { qApp->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!window_ || event->type() == QEvent::MouseButtonRelease) return done();
        if (event->type() != QEvent::MouseMove) return false;
        const auto* move = static_cast<QMouseEvent*>(event);
        // A move without the left button held means the release was missed, so the drag is
        // dropped.
        if (!move->buttons().testFlag(Qt::LeftButton)) return done();
        // With a drag distance of 10, a move of (6, 3) adds up to 9 and keeps waiting, while (6,
        // 4) makes 10 and starts the drag.
        if ((move->globalPosition().toPoint() - press_).manhattanLength() < QApplication::startDragDistance()) return false;
        QWidget* window = window_;
        const QPoint press = press_;
        // The filter goes before the move begins, so mouse events handled during it cannot start a
        // second drag from this press. The copied press point is where the window was grabbed,
        // which ManualMove needs for its offset.
        done();
        // The hook is called for maximized and full-screen windows too; the built-in move leaves
        // those alone.
        if (dragHook()) {
            dragHook()(window);
        } else if (!window->isMaximized() && !window->isFullScreen()) {
            QWindow* handle = window->windowHandle();
            if (!(handle && handle->startSystemMove())) new ManualMove(window, press);
        }
        return false;
    }

private:
    bool done() {
        qApp->removeEventFilter(this);
        deleteLater();
        return false;
    }
    QPointer<QWidget> window_;
    QPoint press_;
};

}  // namespace

void startWindowDrag(QWidget* from, const QMouseEvent* press) {
    // The PendingDrag owns itself and goes away at the release, or earlier when the drag starts.
    new PendingDrag(from->window(), press->globalPosition().toPoint());
}

}  // namespace qb::ui
