/*
 * Shows one saved app as a small square, settling on its picture once, at construction. The
 * constructor walks the candidate icons through loadIcon and keeps the first image that is not
 * null; paintEvent then draws either that image or the letter tile. Files that change later are
 * not noticed, since nothing reloads them.
 */
#include "ui/theme/SavedAppMark.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/look/ChromeGeometry.h"
#include "core/web/IcnsImages.h"
#include "ui/chrome/ChromeLook.h"
#include "ui/theme/AppIcon.h"

namespace qb::ui {

namespace {

// The image of an icon at `pixels` square, or a null image when it is missing or no image. An
// ICNS file (a web-app bundle's icon) shows its largest PNG; a name is an installed app's icon.
QImage loadIcon(const std::string& path, int pixels) {
    if (path.find('/') == std::string::npos) return appIconImage(path, pixels);
    const QString file = QString::fromStdString(path);
    QImageReader reader(file);
    // The reader judges by content first; the file's ending counts only when no format is
    // recognised.
    if (reader.format() == "icns" || (reader.format().isEmpty() && path.ends_with(".icns"))) {
        QFile icns(file);
        if (!icns.open(QIODevice::ReadOnly)) return {};
        // At most 8 MiB are read, which bounds the memory a huge file can take.
        const QByteArray bytes = icns.read(8 * 1024 * 1024);
        const auto png = IcnsImages::largestPNG(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
        if (!png) return {};
        QImage image = QImage::fromData(png->data(), static_cast<int>(png->size()), "PNG");
        return image.isNull() ? image : image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Set before read(), so the image comes out of the reader at the target size; the proportions
    // are not kept.
    reader.setScaledSize(QSize(pixels, pixels));
    return reader.read();
}

}  // namespace

SavedAppMark::SavedAppMark(const std::string& name, const std::vector<std::string>& icons, int index, double side,
                           QWidget* parent)
    : QWidget(parent), letter_(QString::fromStdString(look::letterMark(name).letter)), index_(std::max(index, 0)), side_(side) {
    const int s = static_cast<int>(std::ceil(side));
    setFixedSize(s, s);
    for (const std::string& file : icons) {
        // Loaded at twice the widget's side so it stays sharp on dense screens: a side of 17.5
        // gives s = 18 and an image of 36 pixels.
        icon_ = loadIcon(file, s * 2);
        if (!icon_.isNull()) break;
    }
}

look::ThemeColor SavedAppMark::tileColor(int index) {
    // Negative positions count as 0, and position 4 gives 4 % 3 = 1, green.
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
        // The clip rounds the corners of the icon as those of the letter tile.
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
