/*
 * Keeps the content, the strip and the outline stacked by hand, without a layout, and passes the
 * strip's hover state on to whoever asks. The strip reports through onControlsVisible; the
 * container stores the flag and then calls its listeners. PanelLeadingShift is such a listener: it
 * animates the left margin of its row from wherever the last slide got to. Resizing and showing
 * restack the children, and both, like a change of parent, put the panel look on the surrounding
 * window again.
 */
#include "ui/chrome/ChromeContainer.h"

#include <QChildEvent>
#include <QEasingCurve>
#include <QPointer>
#include <QVariantAnimation>

#include "ui/chrome/PanelTopChrome.h"
#include "ui/chrome/SlimWindowHost.h"
#include "ui/chrome/WindowChromeInstaller.h"

namespace qb::ui {

ChromeContainer::ChromeContainer(QWidget* parent) : QWidget(parent) {
    top_ = new PanelTopChrome(this);
    outline_ = new FocusOutline(this);
    QPointer<ChromeContainer> self(this);
    QPointer<PanelTopChrome> strip(top_);
    // The window is looked up at each click, so it is right after a move to another parent. A
    // strip that is gone or is itself a window gives null, and the default action then does
    // nothing.
    const auto windowOf = [strip]() -> QWidget* { return strip && !strip->isWindow() ? strip->window() : nullptr; };
    // onClose is read at the click, not now, so an owner can set or clear it at any time after
    // construction. The same holds for the two actions below.
    top_->onClose = [self, windowOf] {
        if (self && self->onClose) return self->onClose();
        if (QWidget* w = windowOf()) w->close();
    };
    top_->onMinimize = [self, windowOf] {
        if (self && self->onMinimize) return self->onMinimize();
        if (QWidget* w = windowOf()) w->showMinimized();
    };
    top_->onZoom = [self, windowOf] {
        if (self && self->onZoom) return self->onZoom();
        if (QWidget* w = windowOf()) w->isMaximized() ? w->showNormal() : w->showMaximized();
    };
    top_->onControlsVisible = [self](bool visible) {
        if (self) self->setControlsVisible(visible);
    };
    stack();
}

void ChromeContainer::setControls(look::SlimControls controls) {
    controls_ = controls;
    top_->setControls(controls);
}

void ChromeContainer::setContent(QWidget* content) {
    // Without this return, setting the present content again would delete the very widget being
    // installed.
    if (content_ == content) return;
    delete content_;
    content_ = content;
    if (content_) {
        content_->setParent(this);
        // setParent() hides a widget, so the content has to be shown again afterwards.
        content_->show();
    }
    stack();
}

QSize ChromeContainer::sizeHint() const { return content_ ? content_->sizeHint() : QWidget::sizeHint(); }

std::uint64_t ChromeContainer::subscribeControlsVisible(std::function<void(bool)> listener) {
    // Tokens count up from 1 and are not reused, so a late unsubscribe cannot remove a newer
    // listener. A subscriber is not told the present state; it reads controlsVisible() for that.
    const auto token = nextListener_++;
    listeners_.emplace(token, std::move(listener));
    return token;
}

void ChromeContainer::unsubscribeControlsVisible(std::uint64_t token) { listeners_.erase(token); }

void ChromeContainer::setControlsVisible(bool visible) {
    if (controlsVisible_ == visible) return;
    controlsVisible_ = visible;
    // Listeners may subscribe or unsubscribe while they run, which would upset a loop over the map
    // itself. The lookup below skips a listener removed earlier in the same round; one added
    // during it waits for the next change.
    auto copy = listeners_;
    for (auto& [token, listener] : copy) {
        if (listeners_.count(token)) listener(visible);
    }
}

// Content at the bottom, then the strip over the top 32 pixels, then the outline over all.
void ChromeContainer::stack() {
    if (content_) {
        content_->setGeometry(rect());
        content_->lower();
    }
    top_->setGeometry(0, 0, width(), static_cast<int>(look::topChromeHeight));
    top_->raise();
    outline_->setGeometry(rect());
    outline_->raise();
}

void ChromeContainer::keepPanelLook() {
    // A container that is itself the window is left alone: the look belongs to a window around it.
    if (!isWindow()) WindowChromeInstaller::applyPanel(window());
}

void ChromeContainer::resizeEvent(QResizeEvent*) {
    stack();
    keepPanelLook();
}

void ChromeContainer::showEvent(QShowEvent*) {
    stack();
    keepPanelLook();
}

void ChromeContainer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange) keepPanelLook();
    QWidget::changeEvent(event);
}

void ChromeContainer::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // A new child starts on top of its siblings, so the strip and outline are raised over it
    // again. The null checks matter in the constructor, where creating the strip and the outline
    // already sends this event.
    if (event->added() && outline_ && top_) {
        top_->raise();
        outline_->raise();
    }
}

bool panelControlsVisible(const QWidget* widget) {
    // The search starts at the parent, so a container passed in gets the answer of the one around
    // it, not its own.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (const auto* c = dynamic_cast<const ChromeContainer*>(w)) return c->controlsVisible();
    }
    return false;
}

PanelLeadingShift* PanelLeadingShift::apply(QWidget* row) { return new PanelLeadingShift(row); }

// The row's left margin is read once, here, and every shift is added to it. A left margin set on
// the row later is overwritten by the next shift.
PanelLeadingShift::PanelLeadingShift(QWidget* row) : QObject(row), row_(row), baseLeft_(row->contentsMargins().left()) {
    for (QWidget* w = row->parentWidget(); w; w = w->parentWidget()) {
        if ((container_ = dynamic_cast<ChromeContainer*>(w))) break;
    }
    if (!container_) return;
    QPointer<PanelLeadingShift> self(this);
    token_ = container_->subscribeControlsVisible([self](bool visible) {
        if (!self) return;
        if (!self->animation_) {
            self->animation_ = new QVariantAnimation(self);
            self->animation_->setDuration(PanelTopChrome::fadeMilliseconds);
            self->animation_->setEasingCurve(QEasingCurve::OutCubic);
            QObject::connect(self->animation_, &QVariantAnimation::valueChanged, self,
                             [self](const QVariant& v) { self->setShift(v.toDouble()); });
        }
        // Restarting from the present shift avoids a jump when the pointer turns back midway:
        // hiding at 31 slides from 31 to 0.
        self->animation_->stop();
        self->animation_->setStartValue(self->shift_);
        self->animation_->setEndValue(visible ? PanelTopChrome::leadingShift : 0.0);
        self->animation_->start();
    });
    QPointer<ChromeContainer> container(container_);
    // When the container is destroyed, this signal comes before its child widgets are deleted.
    // Clearing the pointer keeps the destructor of a shift inside it from unsubscribing from
    // listeners that no longer exist.
    QObject::connect(container_, &QObject::destroyed, this, [self] {
        if (self) self->container_ = nullptr;
    });
    // Buttons that already show cause no notification, so the row takes its full shift at once,
    // without a slide.
    if (container_->controlsVisible()) setShift(PanelTopChrome::leadingShift);
}

PanelLeadingShift::~PanelLeadingShift() {
    if (container_) container_->unsubscribeControlsVisible(token_);
}

void PanelLeadingShift::setShift(double shift) {
    shift_ = shift;
    QMargins m = row_->contentsMargins();
    // Margins are whole pixels; adding 0.5 rounds to the nearest, so a shift of 30.6 adds 31.
    m.setLeft(baseLeft_ + static_cast<int>(shift + 0.5));
    row_->setContentsMargins(m);
}

}  // namespace qb::ui
