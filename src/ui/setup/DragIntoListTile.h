// The dashed tile with the app's logo that the user drags into a permission list; the drag
// carries the app's own bundle as a file.
#pragma once

#include <QWidget>

namespace qb::ui {

class DragIntoListTile : public QWidget {
public:
    explicit DragIntoListTile(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The 58 x 58 logo that starts the drag; a press on it never moves the window.
class AppDragIcon : public QWidget {
public:
    explicit AppDragIcon(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint pressed_;
    bool armed_ = false;
};

}  // namespace qb::ui
