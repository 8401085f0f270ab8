// The three-tile logo drawn in code (green column, blue square over violet) in the chrome's
// palette, as an image of any side or straight into a painter.
#pragma once

#include <QIcon>
#include <QImage>
#include <QRectF>

#include <array>

#include "core/look/Palette.h"

class QPainter;

namespace qb::ui::LogoImage {

// A side x side image (side at least 1) at `scale` device pixels per point, transparent around
// the tiles; its text "Description" is "Quillbay".
QImage image(double side, look::Appearance appearance, double scale = 1.0);
// The app's icon as the launcher shows it: the light logo at each size of the hicolor theme the
// installer writes (`launcherSides`). The app's windows carry it at the sizes title bars,
// taskbars and window lists draw (`windowSides`): every window holds its pictures in a property
// the window manager reads as it takes the window in, which the larger sizes would make slow.
inline constexpr std::array<int, 8> launcherSides = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr std::array<int, 5> windowSides = {16, 22, 24, 32, 48};
QImage launcherImage(int side);
QIcon windowIcon();
// Draws into `rect` (top-left coordinates) of the painter.
void draw(QPainter& painter, const QRectF& rect, look::Appearance appearance);

}  // namespace qb::ui::LogoImage
