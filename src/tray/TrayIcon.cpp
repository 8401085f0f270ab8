// The plain tray menu and its icon, kept in step with the controller's published state.
#include "tray/TrayIcon.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace qb::tray {

namespace {

// A small tiled mark: two panes, the right one lit while the arrange layer is on.
QIcon mark(bool layerOn) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(layerOn ? "#3b82f6" : "#6b7280"));
    painter.drawRoundedRect(QRectF(3, 5, 12, 22), 3, 3);
    painter.setBrush(QColor(layerOn ? "#60a5fa" : "#9ca3af"));
    painter.drawRoundedRect(QRectF(17, 5, 12, 22), 3, 3);
    return QIcon(pixmap);
}

}  // namespace

TrayIcon::TrayIcon(AppModel& model, std::function<void()> quit) : model_(model), menu_(std::make_unique<QMenu>()) {
    layerAction_ = menu_->addAction("Arrange layer");
    layerAction_->setObjectName("arrangeLayer");
    layerAction_->setCheckable(true);
    QObject::connect(layerAction_, &QAction::triggered, menu_.get(), [this] { model_.toggleArrangeLayer(); });
    QAction* settings = menu_->addAction("Settings…");
    settings->setObjectName("settings");
    QObject::connect(settings, &QAction::triggered, menu_.get(), [this] { model_.show("settings"); });
    menu_->addSeparator();
    QAction* quitAction = menu_->addAction("Quit Quillbay");
    quitAction->setObjectName("quit");
    QObject::connect(quitAction, &QAction::triggered, menu_.get(), [quit = std::move(quit)] { quit(); });

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        icon_->setContextMenu(menu_.get());
        icon_->show();
    }
    listener_ = model_.subscribe([this] { refresh(); });
    refresh();
}

TrayIcon::~TrayIcon() {
    model_.unsubscribe(listener_);
    icon_.reset();
}

bool TrayIcon::visible() const { return icon_ && icon_->isVisible(); }

void TrayIcon::refresh() {
    const bool on = model_.arrangeLayer();
    layerAction_->setChecked(on);
    layerAction_->setText(on ? "Arrange layer: on" : "Arrange layer: off");
    if (!icon_) return;
    icon_->setIcon(mark(on));
    icon_->setToolTip(on ? "Quillbay, arrange layer on" : "Quillbay");
}

}  // namespace qb::tray
