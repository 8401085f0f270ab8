// The tray icon and its menu, kept in step with the controller's published state and the tray's
// colours, in whichever tray shows it.
#include "tray/TrayIcon.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QPoint>
#include <QSystemTrayIcon>

#include "tray/StatusNotifierItem.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/chrome/LogoImage.h"
#include "ui/menu/PublishedMenu.h"
#include "ui/menu/TrayMenu.h"
#include "ui/theme/ThemeWidgets.h"

namespace qb::tray {

namespace {

// The mark in the tray's colour; the coloured logo, in the panel's appearance, while the layer
// is on. Drawn at the sizes trays ask for, so none is scaled from another and a rim stays sharp.
std::vector<QImage> markImages(bool layerOn, const look::TrayMark& mark) {
    std::vector<QImage> out;
    std::optional<QColor> rim;
    if (mark.rim) rim = ui::qcolor(*mark.rim);
    for (int side : {16, 18, 22, 24, 32, 36, 48}) {
        const double scale = side / 18.0;
        QImage image = layerOn ? ui::LogoImage::image(18, mark.panel, scale)
                               : ui::templateMark(ui::qcolor(mark.colour), scale, rim);
        image.setDevicePixelRatio(1);
        out.push_back(std::move(image));
    }
    return out;
}

}  // namespace

TrayIcon::TrayIcon(AppModel& model, std::function<void()> quit, std::optional<look::Rgb> trayForeground, QDBusConnection bus)
    : model_(model), quit_(quit), trayForeground_(trayForeground), mark_(look::trayMark(trayForeground, {}, ui::appAppearance())) {
    menu_ = std::make_unique<ui::TrayMenu>(model_, ui::MenuActions{quit});
    if (bus.isConnected()) {
        published_ = std::make_unique<ui::PublishedMenu>(model_, ui::MenuActions{quit});
        published_->serve(bus);
        StatusNotifierItem::Events events;
        // The host shows the published menu on a right click; a left click opens the styled one.
        events.activated = [this](int x, int y) {
            openMenu(x > 0 || y > 0 ? std::optional<QPoint>(QPoint(x, y)) : std::nullopt);
        };
        events.hostedChanged = [this] {
            place();
            const bool arrived = onStatusNotifierHost() && !hosted_;
            hosted_ = onStatusNotifierHost();
            if (arrived && hostArrived_) hostArrived_();
        };
        item_ = std::make_unique<StatusNotifierItem>(bus, QString::fromLatin1(ui::PublishedMenu::objectPath), std::move(events));
    }
    refresh();
    place();
    listener_ = model_.subscribe([this] { refresh(); });
}

TrayIcon::~TrayIcon() {
    model_.unsubscribe(listener_);
    xembed_.reset();
    item_.reset();
    published_.reset();
    menu_.reset();
}

bool TrayIcon::onStatusNotifierHost() const { return item_ && item_->hosted(); }

void TrayIcon::place() {
    // While the watcher's answers are awaited the icon shows nowhere yet: made now, Qt's icon
    // could go over D-Bus beside the item.
    if (item_ && !item_->known()) return;
    if (onStatusNotifierHost()) {
        if (xembed_) xembed_->hide();
        return;
    }
    if (!xembed_) {
        // Made whether or not an XEmbed tray runs now: Qt docks the icon in one that comes later.
        xembed_ = std::make_unique<QSystemTrayIcon>();
        QObject::connect(xembed_.get(), &QSystemTrayIcon::activated, menu_.get(), [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
            const QRect at = xembed_->geometry();
            openMenu(at.isValid() ? std::optional<QPoint>(QPoint(at.center().x(), at.bottom())) : std::nullopt);
        });
        shownLayer_ = -1;
        refresh();
    }
    xembed_->show();
}

void TrayIcon::setTrayLook(std::optional<look::Rgb> foreground, std::span<const look::Rgb> behind) {
    trayForeground_ = foreground;
    behind_.assign(behind.begin(), behind.end());
    mark_ = look::trayMark(trayForeground_, behind_, ui::appAppearance(), desktop_);
    refresh();
}

void TrayIcon::setDesktopAppearance(std::optional<look::Appearance> appearance) {
    desktop_ = appearance;
    mark_ = look::trayMark(trayForeground_, behind_, ui::appAppearance(), desktop_);
    refresh();
}

void TrayIcon::openMenu(std::optional<QPoint> at) {
    if (menu_->isVisible()) {
        menu_->closeMenu();
        return;
    }
    menu_->popupAt(at ? *at : QCursor::pos());
}

void TrayIcon::refresh() {
    const bool on = model_.arrangeLayer();
    if (shownLayer_ == static_cast<int>(on) && shownMark_ == mark_) return;
    shownLayer_ = on;
    shownMark_ = mark_;
    const std::vector<QImage> images = markImages(on, mark_);
    const QString tip = on ? QStringLiteral("Quillbay, arrange layer on") : QStringLiteral("Quillbay");
    if (item_) {
        item_->setIcon(images);
        item_->setToolTip(tip);
    }
    if (xembed_) {
        QIcon icon;
        for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
        xembed_->setIcon(icon);
        xembed_->setToolTip(tip);
    }
}

}  // namespace qb::tray
