// Drag tile; see DragIntoListTile.h.
#include "ui/setup/DragIntoListTile.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/forms/SetupRail.h"
#include "ui/kit/Look.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::ui {

// Draws a dashed tile around an icon that the user can drag out as a file. The icon arms itself on
// a left press; once the pointer has moved far enough, mouseMoveEvent starts a copy-or-link drag
// carrying the application's path as a local file URL.
DragIntoListTile::DragIntoListTile(QWidget* parent) : QWidget(parent) {
    setObjectName("dragTile");
    setFixedSize(148, 112);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(6);
    auto* icon = new AppDragIcon(this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* label = new kit::Label("Drag this into the list", uiFont(12), look::ThemeColor::fg, this);
    column->addWidget(label, 0, Qt::AlignHCenter);
}

void DragIntoListTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen dash(QColor(58, 65, 74), 1.5);
    // Qt counts dash lengths in pen widths, so dividing by 1.5 gives 5-pixel dashes and 4-pixel
    // gaps.
    dash.setDashPattern({5 / 1.5, 4 / 1.5});
    p.setPen(dash);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
}

AppDragIcon::AppDragIcon(QWidget* parent) : QWidget(parent) {
    setObjectName("appDragIcon");
    setFixedSize(58, 58);
    setAccessibleName("Quillbay");
    setAccessibleDescription("Drag into the list");
    setCursor(Qt::OpenHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* logo = new LogoView(58, false, this);
    // The logo fills the icon, so presses have to pass through it to reach the icon's own mouse
    // handlers.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(logo);
}

void AppDragIcon::paintEvent(QPaintEvent*) {}

void AppDragIcon::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->position().toPoint();
    armed_ = event->button() == Qt::LeftButton;
    event->accept();  // never a window drag
}

void AppDragIcon::mouseMoveEvent(QMouseEvent* event) {
    // With a start distance of 10, a move of 4 across and 5 down sums to 9 and is ignored, while 6
    // and 5 sum to 11 and start the drag.
    if (!armed_ || (event->position().toPoint() - pressed_).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    // Disarmed before exec, which blocks until the drag ends, so one press starts at most one
    // drag.
    armed_ = false;
    const std::string bundle = AppBundlePath::applicationPath(kit::str(QCoreApplication::applicationDirPath()));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(kit::qs(bundle))});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction | Qt::LinkAction);
}

}  // namespace qb::ui
