/*
 * Paints one button and turns a left press and release into a click; hover and the setters only
 * change what is drawn. What a click does is up to onClick, and zoomOrFullScreen makes the choice
 * behind the zoom button.
 */
#include "ui/chrome/TrafficButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/ChromeLook.h"

namespace qb::ui {

TrafficButton::TrafficButton(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind) {
    setGeometry(0, 0, 14, 14);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(label(kind));
    setCursor(Qt::ArrowCursor);
}

QString TrafficButton::label(Kind kind) {
    switch (kind) {
        case Kind::close: return QStringLiteral("Close");
        case Kind::minimize: return QStringLiteral("Minimize");
        case Kind::zoom: return QStringLiteral("Fill");
    }
    return {};
}

void TrafficButton::setShowsSymbol(bool shows) {
    if (showsSymbol_ == shows) return;
    showsSymbol_ = shows;
    update();
}

void TrafficButton::setOpacity(double opacity) {
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

void TrafficButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const auto colour = kind_ == Kind::close      ? look::ChromeColor::close
                        : kind_ == Kind::minimize ? look::ChromeColor::minimize
                                                  : look::ChromeColor::zoom;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 4, 4);
    p.fillPath(path, chromeColor(colour, this));
    if (showsSymbol_ || inside_) {
        const QString symbol = kind_ == Kind::close ? QStringLiteral("\u00D7") : kind_ == Kind::minimize ? QStringLiteral("\u2013") : QStringLiteral("+");
        p.setPen(chromeColor(look::ChromeColor::glyph, this));
        p.setFont(uiFont(11, QFont::Bold));
        p.drawText(QRectF(rect()), Qt::AlignCenter, symbol);
    }
}

void TrafficButton::enterEvent(QEnterEvent*) {
    inside_ = true;
    update();
}

void TrafficButton::leaveEvent(QEvent*) {
    inside_ = false;
    update();
}

// Accepting keeps both events from reaching the bar underneath, where a press would arm a window
// drag and a double click could minimize or zoom.
void TrafficButton::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TrafficButton::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void TrafficButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    // Qt sends the release to the pressed button even when the pointer has left it, so moving off
    // before letting go cancels the click. In a 14 by 14 button, x 13 is inside and 14 is not.
    if (!rect().contains(event->position().toPoint())) return;
    if (onClick) onClick(event->modifiers().testFlag(Qt::AltModifier));
}

void zoomOrFullScreen(QWidget* window, bool alt, const std::function<void()>& zoom) {
    // Without a window there is nothing to make full screen, so Alt is ignored and the plain zoom
    // runs.
    if (alt && window) {
        if (window->isFullScreen()) window->showNormal();
        else window->showFullScreen();
        return;
    }
    if (zoom) zoom();
}

}  // namespace qb::ui
