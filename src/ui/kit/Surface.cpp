// Surface; see Surface.h.
#include "ui/kit/Surface.h"

#include <QPainter>

namespace qb::ui::kit {

Surface::Surface(Color fill, Edge line, QWidget* parent) : QWidget(parent), fill_(fill), line_(line) {}

void Surface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color(fill_, this));
    if (line_ == Edge::bottom) p.fillRect(QRect(0, height() - 1, width(), 1), color(Color::line, this));
    if (line_ == Edge::right) p.fillRect(QRect(width() - 1, 0, 1, height()), color(Color::line, this));
}

QWidget* hairline(QWidget* parent) {
    auto* line = new Surface(Color::line, Surface::Edge::none, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

}  // namespace qb::ui::kit
