// A small drawing of a web-app window: the slim bar (mark, title, key cap) or a standard title
// bar with its three buttons, over a body with a sidebar. Decorative only.
#pragma once

#include <QWidget>

namespace qb::ui {

class WindowStyleSketch : public QWidget {
public:
    WindowStyleSketch(bool slim, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool slim_;
};

}  // namespace qb::ui
