// The tray icon and its menu, kept in step with the controller's published state.
#include "tray/TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/LogoImage.h"
#include "ui/menu/TrayMenu.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::tray {

namespace {

// The mark in the text colour of the app's appearance; the coloured logo while the layer is on.
QIcon mark(bool layerOn) {
    QIcon icon;
    for (double scale : {1.0, 2.0}) {
        const QImage image = layerOn ? ui::LogoImage::image(18, ui::appAppearance(), scale)
                                     : ui::templateMark(ui::themeColor(look::ThemeColor::fg, ui::appAppearance()), scale);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

TrayIcon::TrayIcon(AppModel& model, std::function<void()> quit) : model_(model) {
    menu_ = std::make_unique<ui::TrayMenu>(model_, ui::MenuActions{std::move(quit)});
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, menu_.get(), [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) openMenu();
        });
        icon_->show();
    }
    listener_ = model_.subscribe([this] { refresh(); });
    refresh();
}

TrayIcon::~TrayIcon() {
    model_.unsubscribe(listener_);
    icon_.reset();
    menu_.reset();
}

bool TrayIcon::visible() const { return icon_ && icon_->isVisible(); }

void TrayIcon::openMenu() {
    if (menu_->isVisible()) {
        menu_->closeMenu();
        return;
    }
    const QRect at = icon_ ? icon_->geometry() : QRect();
    menu_->popupAt(at.isValid() ? QPoint(at.center().x(), at.bottom()) : QCursor::pos());
}

void TrayIcon::refresh() {
    const bool on = model_.arrangeLayer();
    if (!icon_ || shownLayer_ == static_cast<int>(on)) return;
    shownLayer_ = on;
    icon_->setIcon(mark(on));
    icon_->setToolTip(on ? "Quillbay, arrange layer on" : "Quillbay");
}

}  // namespace qb::tray
