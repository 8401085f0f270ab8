// The tray icon and its menu, kept in step with the controller's published state and the tray's
// colours.
#include "tray/TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "tray/StatusNotifierHost.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/LogoImage.h"
#include "ui/menu/PublishedMenu.h"
#include "ui/menu/TrayMenu.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::tray {

namespace {

// The mark in the tray's colour; the coloured logo, in the panel's appearance, while the layer
// is on. Drawn at the sizes trays ask for, so none is scaled from another and a rim stays sharp.
QIcon markIcon(bool layerOn, const look::TrayMark& mark) {
    QIcon icon;
    std::optional<QColor> rim;
    if (mark.rim) rim = ui::qcolor(*mark.rim);
    for (int side : {16, 18, 22, 24, 32, 36, 48}) {
        const double scale = side / 18.0;
        QImage image = layerOn ? ui::LogoImage::image(18, mark.panel, scale)
                               : ui::templateMark(ui::qcolor(mark.colour), scale, rim);
        image.setDevicePixelRatio(1);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

TrayIcon::TrayIcon(AppModel& model, std::function<void()> quit, std::optional<look::Rgb> trayForeground)
    : model_(model), mark_(look::trayMark(trayForeground, {}, ui::appAppearance())) {
    menu_ = std::make_unique<ui::TrayMenu>(model_, ui::MenuActions{quit});
    // Asked just before the icon is made, as Qt asks when it makes it: with a host, the icon
    // goes over D-Bus, and the host shows the menu it is handed on a right click instead of
    // asking the app. An XEmbed tray passes the right click to the icon, which opens the
    // styled menu.
    if (StatusNotifierHost::registered()) published_ = std::make_unique<ui::PublishedMenu>(model_, ui::MenuActions{quit});
    // Made whether or not a tray runs now: Qt docks the icon in a tray that arrives later.
    icon_ = std::make_unique<QSystemTrayIcon>();
    if (published_) icon_->setContextMenu(published_->menu());
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, menu_.get(), [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) openMenu();
    });
    refresh();
    icon_->show();
    listener_ = model_.subscribe([this] { refresh(); });
}

TrayIcon::~TrayIcon() {
    model_.unsubscribe(listener_);
    icon_.reset();
    published_.reset();
    menu_.reset();
}

bool TrayIcon::visible() const { return icon_ && icon_->isVisible(); }

void TrayIcon::setTrayLook(std::optional<look::Rgb> foreground, std::span<const look::Rgb> behind) {
    mark_ = look::trayMark(foreground, behind, ui::appAppearance());
    refresh();
}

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
    if (!icon_ || (shownLayer_ == static_cast<int>(on) && shownMark_ == mark_)) return;
    shownLayer_ = on;
    shownMark_ = mark_;
    icon_->setIcon(markIcon(on, mark_));
    icon_->setToolTip(on ? "Quillbay, arrange layer on" : "Quillbay");
}

}  // namespace qb::tray
