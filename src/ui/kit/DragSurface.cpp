// Drag surface; see DragSurface.h.
#include "ui/kit/DragSurface.h"

#include <QMouseEvent>

#include "ui/chrome/WindowChromeInstaller.h"

namespace qb::ui::kit {

// Takes up spare layout space and hands a left press to the window drag; presses of other buttons
// are accepted too, so they don't reach the parent.
DragSurface::DragSurface(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DragSurface::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) startWindowDrag(this, event);
    event->accept();
}

}  // namespace qb::ui::kit
