// Open button; see AccessibilityOpenButton.h.
#include "ui/setup/AccessibilityOpenButton.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/Look.h"

namespace qb::ui {

// A push button that paints itself completely and does not call the base paintEvent(), so the
// platform style does not show. Its size comes from sizeHint(), which the Fixed policies make
// binding.
AccessibilityOpenButton::AccessibilityOpenButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFont(uiFont(13.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AccessibilityOpenButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Leaves 16 on each side of the text and 8 above and below it.
    return {fm.horizontalAdvance(text()) + 32, fm.height() + 16};
}

void AccessibilityOpenButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so a press dims fill, outline and text together.
    if (isDown()) p.setOpacity(0.82);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, QColor(46, 160, 67));
    p.setPen(QPen(QColor(63, 185, 80), 1));
    p.drawPath(path);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace qb::ui
