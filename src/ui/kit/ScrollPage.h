// A page that scrolls vertically: one left-aligned column, padded on every side, as wide as the
// page, on the window colour.
#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace qb::ui::kit {

class ScrollPage : public QScrollArea {
public:
    ScrollPage(int spacing, QMargins padding, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

}  // namespace qb::ui::kit
