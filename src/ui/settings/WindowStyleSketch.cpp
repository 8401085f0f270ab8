// Window style sketch; see WindowStyleSketch.h.
#include "ui/settings/WindowStyleSketch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/chrome/ChromeLook.h"

namespace qb::ui {

using look::ThemeColor;

// Paints a miniature window in three layers: background and title bar, the contents of the bar for
// the chosen style, and two body blocks. The height is fixed at 58 and the body arithmetic in
// paintEvent() repeats that number, so both must change together. The width is free, and parts on
// the right are placed from width().
WindowStyleSketch::WindowStyleSketch(bool slim, QWidget* parent) : QWidget(parent), slim_(slim) {
    setFixedHeight(58);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WindowStyleSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(frame, 8, 8);
    // Keeps the square fills of the background and bar within the rounded corners.
    p.setClipPath(clip);
    p.fillRect(rect(), themeColor(ThemeColor::win, this));
    const QRectF bar(0, 0, width(), 18);
    p.fillRect(bar, themeColor(slim_ ? ThemeColor::win : ThemeColor::chrome, this));
    const auto rounded = [&](QRectF box, double r, const QColor& fill) {
        QPainterPath path;
        path.addRoundedRect(box, r, r);
        p.fillPath(path, fill);
    };
    if (slim_) {
        rounded({8, 5, 8, 8}, 2, themeColor(ThemeColor::green, this));
        rounded({19, 7.5, 36, 3}, 1, themeColor(ThemeColor::fg, this, 0.85));
        p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
        p.setBrush(Qt::NoBrush);
        // Placed from the right edge: in a sketch 120 wide it spans x = 100 to 112, leaving 8 free
        // like the mark on the left.
        p.drawRoundedRect(QRectF(width() - 8 - 12, 5, 12, 8), 2, 2);
    } else {
        const QColor dots[3] = {chromeColor(look::ChromeColor::close, this), chromeColor(look::ChromeColor::minimize, this),
                                chromeColor(look::ChromeColor::zoom, this)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(dots[i]);
            // A step of 9 with dots 6 wide leaves gaps of 3: they start at x = 8, 17 and 26.
            p.drawEllipse(QRectF(8 + i * 9, 6, 6, 6));
        }
    }
    // Starts 6 below the 18 high bar and ends 6 above the bottom: y = 24 to 52, centre 38. The
    // blocks, 22 high, therefore span 27 to 49.
    const QRectF body(6, 18 + 6, width() - 12, 58 - 18 - 12);
    rounded({body.left(), body.center().y() - 11, 28, 22}, 2, themeColor(ThemeColor::line, this));
    rounded({body.left() + 32, body.center().y() - 11, body.width() - 32, 22}, 2, themeColor(ThemeColor::line, this, 0.7));
    // The outline follows the clip path itself, so with clipping still on the outer half of its
    // stroke would be cut away.
    p.setClipping(false);
    p.setPen(QPen(themeColor(ThemeColor::line, this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

}  // namespace qb::ui
