// A 28 x 18 miniature screen with a slot's share drawn in green.
#pragma once

#include <QWidget>

#include "core/tile/TileSlot.h"

namespace qb::ui::kit {

class TileGlyph : public QWidget {
public:
    explicit TileGlyph(QWidget* parent = nullptr);
    void setSlot(TileSlot slot);
    TileSlot slot() const { return slot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TileSlot slot_ = TileSlot::fill;
};

}  // namespace qb::ui::kit
