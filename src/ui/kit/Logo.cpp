// Logo; see Logo.h.
#include "ui/kit/Logo.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/kit/Look.h"

namespace qb::ui::kit {

// Draws the logo from proportions of its side, so it scales without images. The widget is fixed at
// the side rounded up (22.5 gives 23 pixels), while painting keeps the exact fraction.
Logo::Logo(double side, QWidget* parent) : QWidget(parent), side_(side) {
    const int s = static_cast<int>(std::ceil(side));
    setFixedSize(s, s);
    setAccessibleName("Quillbay");
}

void Logo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side_;
    const double gap = s * 0.1;
    // Two halves and the gap fill the side: 100 gives a gap of 10 and tiles of 45, with the second
    // column starting at 55.
    const double half = (s - gap) / 2;
    const double r = s * 0.12;
    const auto tile = [&](QRectF box, Color c) {
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        p.fillPath(path, color(c, this));
    };
    tile({0, 0, half, s}, Color::green);
    tile({half + gap, 0, half, half}, Color::blue);
    tile({half + gap, half + gap, half, half}, Color::violet);
}

}  // namespace qb::ui::kit
