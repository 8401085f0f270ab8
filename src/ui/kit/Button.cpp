// Button; see Button.h.
#include "ui/kit/Button.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "core/look/ThemeGeometry.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/kit/Look.h"

namespace qb::ui::kit {

// Paints a push button entirely by itself, leaving clicks, focus and the pressed state to
// QPushButton. The enter and leave handlers keep the hover flag and schedule a repaint, and
// paintEvent turns kind, hover, pressed and enabled state into one look that it draws from back to
// front. Both size policies are fixed, so layouts give the button exactly its sizeHint.
Button::Button(const QString& title, Kind kind, QWidget* parent) : QPushButton(title, parent), kind_(kind) {
    setFont(kit::font(look::buttonFontSize, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // In a dialog, an auto-default button would be pressed by Enter.
    setAutoDefault(false);
}

QSize Button::sizeHint() const {
    const QFontMetrics fm(font());
    // The padding is doubled before the cast drops the fraction, so a pad of 6.5 adds 13 pixels,
    // not 12.
    return {fm.horizontalAdvance(text()) + static_cast<int>(2 * look::buttonPadX),
            fm.height() + static_cast<int>(2 * look::buttonPadY)};
}

void Button::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QPushButton::enterEvent(event);
}

void Button::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const look::ButtonKind kind = kind_ == Kind::primary     ? look::ButtonKind::primary
                                  : kind_ == Kind::secondary ? look::ButtonKind::secondary
                                                             : look::ButtonKind::destructive;
    // hovered_ can still be true on a disabled button, so it is masked here.
    const look::ButtonLook paint =
        look::buttonLook(kind, hovered_ && isEnabled(), isDown(), isEnabled(), appearanceOf(this));
    // Applies to everything painted after it, the label included.
    p.setOpacity(paint.opacity);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look::buttonRadius, look::buttonRadius);
    p.fillPath(path, qcolor(paint.fill));
    if (paint.shade.alpha > 0) p.fillPath(path, qcolor(paint.shade.rgb, paint.shade.alpha));
    if (paint.strokeWidth > 0 && paint.stroke.alpha > 0) {
        p.setPen(QPen(qcolor(paint.stroke.rgb, paint.stroke.alpha), paint.strokeWidth));
        p.drawPath(path);
    }
    if (hasFocus() && isEnabled()) {
        // A 2 px pen centred 1 px inside the edge covers pixels 0 to 2, so the ring is not
        // clipped.
        p.setPen(QPen(color(Color::blue, this, 0.6), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
    p.setPen(qcolor(paint.text));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace qb::ui::kit
