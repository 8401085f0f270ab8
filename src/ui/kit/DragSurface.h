// Empty space that moves its window when dragged (the setup window's rail below the steps).
#pragma once

#include <QWidget>

namespace qb::ui::kit {

class DragSurface : public QWidget {
public:
    explicit DragSurface(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace qb::ui::kit
