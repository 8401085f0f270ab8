/*
 * Paints shapes laid out from the bottom-left corner with a painter that counts from the top. Both
 * logo functions choose a colour for each tile and share one rounded fill; they differ only in the
 * palette they ask.
 */
#include "ui/chrome/ChromePaint.h"

#include <QPainterPath>

#include "ui/chrome/ChromeLook.h"

namespace qb::ui {
namespace {

// The height must be that of the space the box was laid out in, or the flipped box lands too high
// or too low. Edge smoothing is left to the painter's own render hints.
void fillRounded(QPainter& p, const look::Box& box, double height, double radius, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(toQRectF(look::flipped(box, height)), radius, radius);
    p.fillPath(path, colour);
}

}  // namespace

void paintLogoTiles(QPainter& p, const look::LogoTiles& t, double height, const QWidget* w, double alpha, QColor mono) {
    // A valid mono replaces the palette colour together with alpha, so any transparency must
    // already be in mono.
    const auto c = [&](look::ChromeColor colour) { return mono.isValid() ? mono : chromeColor(colour, w, alpha); };
    fillRounded(p, t.column, height, t.radius, c(look::ChromeColor::green));
    fillRounded(p, t.upper, height, t.radius, c(look::ChromeColor::blue));
    fillRounded(p, t.lower, height, t.radius, c(look::ChromeColor::violet));
}

void paintThemeLogoTiles(QPainter& p, const look::LogoTiles& t, double height, const QWidget* w, QColor mono) {
    const auto c = [&](look::ThemeColor colour) { return mono.isValid() ? mono : themeColor(colour, w); };
    fillRounded(p, t.column, height, t.radius, c(look::ThemeColor::green));
    fillRounded(p, t.upper, height, t.radius, c(look::ThemeColor::blue));
    fillRounded(p, t.lower, height, t.radius, c(look::ThemeColor::violet));
}

void drawClippedLine(QPainter& p, const QRectF& rect, const QString& text, Qt::Alignment align) {
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) return;
    p.save();
    // Intersecting keeps a clip the caller has set; the restore below brings that clip back.
    p.setClipRect(rect, Qt::IntersectClip);
    // Vertical centring is added here, so align should carry only a horizontal flag.
    p.drawText(rect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
    p.restore();
}

}  // namespace qb::ui
