// Small painting helpers shared by the chrome and the theme: boxes to Qt rectangles, the logo
// tiles, and one clipped line of text.
#pragma once

#include <QPainter>
#include <QRectF>

#include "core/look/Box.h"
#include "core/look/ChromeGeometry.h"

class QWidget;

namespace qb::ui {

inline QRectF toQRectF(const look::Box& b) { return {b.x, b.y, b.width, b.height}; }
inline QRect toQRect(const look::Box& b) { return toQRectF(b).toAlignedRect(); }

// Green column, blue upper and violet lower square of bottom-left tiles in a space `height`
// high, in the chrome palette (or all in `mono` when it is valid).
void paintLogoTiles(QPainter& p, const look::LogoTiles& tiles, double height, const QWidget* widget, double alpha = 1.0,
                    QColor mono = QColor());
// Theme-palette variant.
void paintThemeLogoTiles(QPainter& p, const look::LogoTiles& tiles, double height, const QWidget* widget,
                         QColor mono = QColor());

// One line of plain text, vertically centred, cut at the rectangle; nothing for an empty box.
void drawClippedLine(QPainter& p, const QRectF& rect, const QString& text, Qt::Alignment align = Qt::AlignLeft);

}  // namespace qb::ui
