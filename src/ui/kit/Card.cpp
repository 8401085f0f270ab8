// Card; see Card.h.
#include "ui/kit/Card.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

// Draws a rounded panel behind a vertical stack that callers fill through stack(). Children paint
// over their parent, so the one-pixel margins keep them off the outline, which paintEvent centres
// half a pixel inside the edge.
Card::Card(QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins(1, 1, 1, 1);
    stack_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, color(Color::panel, this));
    p.setPen(QPen(color(Color::line, this), 1));
    p.drawPath(path);
}

}  // namespace qb::ui::kit
