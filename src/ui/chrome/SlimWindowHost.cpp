/*
 * Stacks the bar over a content area in a zero-margin layout and lays the focus outline over both,
 * outside the layout. The host therefore sizes the outline itself and raises it again after a
 * resize, a new child or an embedded view. The bar's callbacks look up the surrounding window when
 * they run, so the host can be moved between windows. The outline follows activation on its own
 * and strokes through PanelEdge::draw.
 */
#include "ui/chrome/SlimWindowHost.h"

#include <QChildEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/ChromePaint.h"
#include "ui/chrome/SlimBar.h"

namespace qb::ui {

double PanelEdge::cornerRadius(const QWidget* window) {
    const QVariant v = window ? window->property("qbCornerRadius") : QVariant();
    return v.isValid() ? v.toDouble() : 0.0;
}

void PanelEdge::draw(QPainter& p, const QRectF& bounds, double radius, bool focused, const QWidget* widget) {
    const auto stroke = look::focusOutline({bounds.x(), bounds.y(), bounds.width(), bounds.height()}, radius, focused);
    // The painter goes back to the caller as it came, pen, brush and render hint included.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(chromeColor(focused ? look::ChromeColor::green : look::ChromeColor::line, widget), stroke.lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(toQRectF(stroke.rect), stroke.radius, stroke.radius);
    p.restore();
}

FocusOutline::FocusOutline(QWidget* parent) : QWidget(parent) {
    // The outline covers the bar and the content, so presses must fall through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    sync();
}

double FocusOutline::radius() const {
    const QWidget* w = window();
    if (w == this || !w->isWindow()) return 12;
    return PanelEdge::cornerRadius(w);
}

// The repaint is unconditional: after a reparent the radius can differ even when the focus does
// not.
void FocusOutline::sync() {
    focused_ = window() != this && window()->isActiveWindow();
    update();
}

// Activation reaches the widgets inside a window as WindowActivate and WindowDeactivate.
bool FocusOutline::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Show) sync();
    return QWidget::event(event);
}

void FocusOutline::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::ParentChange) sync();
    QWidget::changeEvent(event);
}


void FocusOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PanelEdge::draw(p, QRectF(rect()), radius(), focused_, this);
}

SlimWindowHost::SlimWindowHost(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    bar_ = new SlimBar(this);
    layout->addWidget(bar_);
    layout->addWidget(content_, 1);
    outline_ = new FocusOutline(this);
    outline_->raise();

    // The window holding the host; none while the host stands alone, which is then no window
    // to close, minimize or zoom (acting on it would show the bare host as one).
    const auto hostWindow = [self = QPointer<SlimWindowHost>(this)]() -> QWidget* {
        if (!self) return nullptr;
        QWidget* w = self->window();
        return w == self.data() ? nullptr : w;
    };
    bar_->onClose = [hostWindow] {
        if (QWidget* w = hostWindow()) w->close();
    };
    bar_->onMinimize = [hostWindow] {
        if (QWidget* w = hostWindow()) w->showMinimized();
    };
    bar_->onZoom = [hostWindow] {
        QWidget* w = hostWindow();
        if (!w) return;
        if (w->isMaximized()) w->showNormal();
        else w->showMaximized();
    };
}

// The cast holds because the constructor gives content_ a QVBoxLayout. A view already in it is
// left alone; another view is added below the ones there, not in their place.
void SlimWindowHost::embed(QWidget* view) {
    auto* layout = static_cast<QVBoxLayout*>(content_->layout());
    if (view->parentWidget() == content_ && layout->indexOf(view) >= 0) return;
    if (QWidget* old = view->parentWidget(); old && old->layout()) old->layout()->removeWidget(view);
    layout->addWidget(view);
    // Reparenting hides a widget in Qt, so it has to be shown again.
    view->show();
    outline_->raise();
}

void SlimWindowHost::resizeEvent(QResizeEvent*) {
    outline_->setGeometry(rect());
    outline_->raise();
}

void SlimWindowHost::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A new child lands on top of its siblings. outline_ is still null while the constructor adds
    // the first children, hence the check.
    if (event->added() && outline_) outline_->raise();
}

}  // namespace qb::ui
