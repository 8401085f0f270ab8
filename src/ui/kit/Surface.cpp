// Surface; see Surface.h.
#include "ui/kit/Surface.h"

#include <QPainter>

namespace qb::ui::kit {

using look::ThemeColor;

// Fills itself with a theme colour looked up at each paint, then draws an optional separator over
// the fill. The separator lies inside the widget: at height 40 the bottom line is row 39.
Surface::Surface(look::ThemeColor fill, Edge line, QWidget* parent) : QWidget(parent), fill_(fill), line_(line) {}

void Surface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), themeColor(fill_, this));
    if (line_ == Edge::bottom) p.fillRect(QRect(0, height() - 1, width(), 1), themeColor(ThemeColor::line, this));
    if (line_ == Edge::right) p.fillRect(QRect(width() - 1, 0, 1, height()), themeColor(ThemeColor::line, this));
}

}  // namespace qb::ui::kit
