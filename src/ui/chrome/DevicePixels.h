// Where the desktop's geometry (X's device pixels, root coordinates: window frames, screens,
// the engine's frames) meets the geometry of Qt's top-level windows (logical pixels). Qt scales
// each screen by its factor (Xft.dpi / 96, times QT_SCALE_FACTOR) about the screen's top-left
// corner, which keeps its device position, and rounds a window's position and size apart; these
// conversions do the same, so a window given toLogical(r) covers r, or the nearest pixels Qt can
// reach when the factor is not a whole number (one in every five at 1.25). Main thread only.
#pragma once

#include <QRect>
#include <QSize>

namespace qb::ui::DevicePixels {

// Device pixels per logical pixel of the primary screen (1 without a screen): what a length the
// views draw in takes on the screen.
double scale();

// The logical geometry that puts a top-level window on `device`, by the screen holding the
// rectangle's centre (else the primary one).
QRect toLogical(const QRect& device);
// Where a top-level window of logical geometry `logical` lies, in device pixels, by the screen
// Qt places it with (the one holding its centre, else the primary one).
QRect toDevice(const QRect& logical);
// toLogical of a frame the desktop ports give from the bottom-left corner of a screen space
// `flipHeight` device pixels tall (rounded to whole pixels, at least 1 by 1).
QRect toLogicalFromBottomLeft(double x, double y, double width, double height, double flipHeight);
// A size in device pixels as logical pixels on the primary screen (at least 1 by 1 when not
// empty).
QSize toLogical(const QSize& device);

// The arithmetic of one axis: Qt puts the logical coordinate `logical` at
// origin + round((logical - origin) * factor).
int deviceOf(int logical, int origin, double factor);
// The logical coordinate Qt puts nearest to `device`.
int logicalOf(int device, int origin, double factor);
// The logical length whose device length, rounded as Qt rounds it, is nearest to `device`.
int logicalLength(int device, double factor);

}  // namespace qb::ui::DevicePixels
