// The three-tile logo drawn in code (green column, blue square over violet) in the chrome's
// palette, as an image of any side or straight into a painter.
#pragma once

#include <QImage>
#include <QRectF>

#include "core/look/Palette.h"

class QPainter;

namespace qb::ui::LogoImage {

// A side x side image (side at least 1) at `scale` device pixels per point, transparent around
// the tiles; its text "Description" is "Quillbay".
QImage image(double side, look::Appearance appearance, double scale = 1.0);
// Draws into `rect` (top-left coordinates) of the painter.
void draw(QPainter& painter, const QRectF& rect, look::Appearance appearance);

}  // namespace qb::ui::LogoImage
