/*
 * Fills three rounded tiles with a painter and builds the logo images on that one drawing. image()
 * runs draw() over a transparent square, launcherImage() fixes the light appearance at scale 1,
 * and windowIcon() gathers one such picture for each window size.
 */
#include "ui/chrome/LogoImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

#include "core/look/ChromeGeometry.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/ChromePaint.h"

namespace qb::ui::LogoImage {

void draw(QPainter& p, const QRectF& rect, look::Appearance appearance) {
    // Tiles are computed bottom-left inside the rectangle, then flipped into it.
    const auto t = look::logoImageTiles({0, 0, rect.width(), rect.height()});
    // The box is flipped within the rectangle's height first and only then moved to its corner,
    // since the flip knows nothing of where the rectangle lies.
    const auto fill = [&](const look::Box& box, look::ChromeColor colour) {
        QPainterPath path;
        path.addRoundedRect(toQRectF(look::flipped(box, rect.height())).translated(rect.topLeft()), t.radius, t.radius);
        p.fillPath(path, qcolor(look::chromeColor(colour, appearance)));
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    fill(t.column, look::ChromeColor::green);
    fill(t.upper, look::ChromeColor::blue);
    fill(t.lower, look::ChromeColor::violet);
    p.restore();
}

QImage image(double side, look::Appearance appearance, double scale) {
    const double s = std::max(side, 1.0);
    // Rounding up keeps the drawing from being cut at a fractional size: side 22 at scale 1.25 is
    // 27.5 and gets 28 pixels.
    const int px = std::max(1, static_cast<int>(std::ceil(s * scale)));
    QImage out(px, px, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so that draw() can work in points, with s as the side, and not
    // in pixels.
    out.setDevicePixelRatio(scale);
    out.fill(Qt::transparent);
    QPainter p(&out);
    draw(p, QRectF(0, 0, s, s), appearance);
    // The painter has to let go of the image before its text is set and it is returned.
    p.end();
    out.setText(QStringLiteral("Description"), QStringLiteral("Quillbay"));
    return out;
}

QImage launcherImage(int side) { return image(side, look::Appearance::light); }

QIcon windowIcon() {
    QIcon icon;
    // QPixmap needs a running QGuiApplication, so the icon can only be built after that exists.
    for (int side : windowSides) icon.addPixmap(QPixmap::fromImage(launcherImage(side)));
    return icon;
}

}  // namespace qb::ui::LogoImage
