/*
 * Turns the pointer's position over the strip into one flag, inside_, and shows or hides the
 * window buttons by it. Enter and move events go through updateHover(); when the flag flips, the
 * owner is told through onControlsVisible and then fadeControls() runs the opacities to their new
 * ends. controls_ decides which buttons are placed and faded in. A left press that reaches the
 * strip starts a window drag.
 */
#include "ui/chrome/PanelTopChrome.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariantAnimation>

#include "ui/chrome/ChromePaint.h"
#include "ui/chrome/WindowChromeInstaller.h"

namespace qb::ui {

PanelTopChrome::PanelTopChrome(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, moves arrive only while a mouse button is held, and crossing the edge of
    // the hover zone would go unnoticed.
    setMouseTracking(true);
    addTrafficButtons(this, close_, minimize_, zoom_);
    for (auto* b : {close_, minimize_, zoom_}) {
        b->setOpacity(0);
        b->hide();
    }
}

TrafficButton* PanelTopChrome::button(TrafficButton::Kind kind) const {
    return kind == TrafficButton::Kind::close ? close_ : kind == TrafficButton::Kind::minimize ? minimize_ : zoom_;
}

void PanelTopChrome::setControls(look::SlimControls controls) {
    controls_ = controls;
    relayout();
}

// relayout() pairs this list with the computed frames by index, so the order here must match the
// order of those frames.
std::vector<TrafficButton*> PanelTopChrome::listed() const {
    if (controls_ == look::SlimControls::closeOnly) return {close_};
    return {close_, minimize_, zoom_};
}

void PanelTopChrome::relayout() {
    const auto frames = look::topChromeButtons(height(), controls_);
    const auto buttons = listed();
    for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->setGeometry(toQRect(look::flipped(frames[i], height())));
}

void PanelTopChrome::resizeEvent(QResizeEvent*) { relayout(); }

void PanelTopChrome::enterEvent(QEnterEvent* event) { updateHover(event->position()); }
void PanelTopChrome::mouseMoveEvent(QMouseEvent* event) { updateHover(event->position()); }

void PanelTopChrome::updateHover(std::optional<QPointF> point) {
    // The zone is measured from the bottom, so y is turned over: 5 pixels below the top of a 32
    // pixel strip is 27.
    const bool now = point && look::topChromeHoverZone(point->x(), height() - point->y(), width(), height());
    if (now == inside_) return;
    // The flag is stored before the callback and the fade, as the end of a fade reads it to decide
    // whether to hide the buttons.
    inside_ = now;
    if (onControlsVisible) onControlsVisible(now);
    fadeControls(now);
}

void PanelTopChrome::leaveEvent(QEvent*) {
    if (!inside_) return;
    inside_ = false;
    if (onControlsVisible) onControlsVisible(false);
    fadeControls(false);
}

void PanelTopChrome::fadeControls(bool visible) {
    const auto buttons = listed();
    relayout();
    if (visible) {
        for (auto* b : buttons) {
            b->show();
            b->setShowsSymbol(true);
        }
    }
    // A fade stopped partway does not emit finished, so the old one cannot hide buttons that the
    // new one is bringing in.
    if (fade_) {
        fade_->stop();
        delete fade_;
    }
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(fadeMilliseconds);
    std::vector<std::pair<TrafficButton*, double>> from;
    // Starts from each button's present opacity, so turning back midway does not flicker: a button
    // at 0.4 that fades out is at 0.2 halfway. All three take part, so that a button no longer
    // listed goes to 0.
    for (auto* b : {close_, minimize_, zoom_}) from.emplace_back(b, b->opacity());
    const auto target = [this, visible, buttons](TrafficButton* b) {
        return visible && std::find(buttons.begin(), buttons.end(), b) != buttons.end() ? 1.0 : 0.0;
    };
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    QObject::connect(fade_, &QVariantAnimation::valueChanged, this, [from, target](const QVariant& v) {
        const double t = v.toDouble();
        for (const auto& [b, start] : from) b->setOpacity(start + (target(b) - start) * t);
    });
    QPointer<PanelTopChrome> self(this);
    QObject::connect(fade_, &QVariantAnimation::finished, this, [self, from, target] {
        if (!self) return;
        for (const auto& [b, start] : from) b->setOpacity(target(b));
        // The buttons are hidden only once they have faded out and the pointer is still outside;
        // hidden widgets take no clicks.
        if (self->inside_) return;
        for (auto* b : {self->close_, self->minimize_, self->zoom_}) {
            b->hide();
            b->setShowsSymbol(false);
        }
    });
    fade_->start();
}

void PanelTopChrome::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    startWindowDrag(this, event);
}

// Gives a widget of its own the same left-button window drag as the strip.
void DragSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    startWindowDrag(this, event);
}

}  // namespace qb::ui
