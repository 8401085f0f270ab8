#include "ui/theme/SavedAppMark.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/look/ChromeGeometry.h"
#include "ui/chrome/ChromeLook.h"

namespace qb::ui {

SavedAppMark::SavedAppMark(const std::string& name, const std::optional<std::string>& iconPath, int index, double side, QWidget* parent)
    : QWidget(parent), letter_(QString::fromStdString(look::letterMark(name).letter)), index_(std::max(index, 0)), side_(side) {
    const int s = static_cast<int>(std::ceil(side));
    setFixedSize(s, s);
    if (iconPath && !iconPath->empty()) {
        QImageReader reader(QString::fromStdString(*iconPath));
        reader.setScaledSize(QSize(s * 2, s * 2));
        icon_ = reader.read();
    }
}

look::ThemeColor SavedAppMark::tileColor(int index) {
    static constexpr look::ThemeColor colours[] = {look::ThemeColor::blue, look::ThemeColor::green, look::ThemeColor::violet};
    return colours[std::max(index, 0) % 3];
}

void SavedAppMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = side_ > 20 ? 9 : 4;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side_, side_), radius, radius);
    if (!icon_.isNull()) {
        p.setClipPath(shape);
        p.drawImage(QRectF(0, 0, side_, side_), icon_);
        return;
    }
    p.fillPath(shape, themeColor(tileColor(index_), this));
    p.setPen(themeColor(look::ThemeColor::onAccent, this));
    p.setFont(uiFont(side_ > 20 ? 15 : 9, QFont::Bold));
    p.drawText(QRectF(0, 0, side_, side_), Qt::AlignCenter, letter_);
}

}  // namespace qb::ui
