// Tile glyph; see TileGlyph.h.
#include "ui/kit/TileGlyph.h"

#include <QPainter>
#include <QPainterPath>

#include "core/tile/TileGeometry.h"
#include "ui/kit/Look.h"

namespace qb::ui::kit {

// The size is fixed because paintEvent() draws at literal coordinates made for 28 x 18.
TileGlyph::TileGlyph(QWidget* parent) : QWidget(parent) { setFixedSize(28, 18); }

void TileGlyph::setSlot(TileSlot slot) {
    slot_ = slot;
    // The drawing carries no text, so the slot's name is what a screen reader gets.
    setAccessibleName(qs(tileSlotName(slot)));
    update();
}

void TileGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath screen;
    screen.addRoundedRect(QRectF(0.5, 0.5, 27, 17), 3, 3);
    p.fillPath(screen, color(Color::bg2, this));
    p.setPen(QPen(color(Color::line, this), 1));
    p.drawPath(screen);
    // The slot's share of a unit screen, inside a 1 px inset.
    const Frame share = frameForTile(slot_, Frame{0, 0, 1000, 1000}, 0);
    const QRectF inner(2, 2, 24, 14);
    // The share is in thousandths of the inner 24 x 14 area: x 500 and width 500 give a cell from
    // x = 14 that is 12 px wide, 11 px after the trim below.
    const QRectF cell(inner.x() + inner.width() * share.x / 1000, inner.y() + inner.height() * share.y / 1000,
                      inner.width() * share.width / 1000, inner.height() * share.height / 1000);
    QPainterPath tile;
    tile.addRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    p.fillPath(tile, color(Color::green, this));
}

}  // namespace qb::ui::kit
