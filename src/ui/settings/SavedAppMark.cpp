// Saved app mark; see SavedAppMark.h.
#include "ui/settings/SavedAppMark.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <filesystem>

#include "core/web/DesktopRegistration.h"
#include "ui/forms/SettingsRules.h"
#include "ui/kit/Look.h"

namespace qb::ui {

// Shows a saved app as a rounded square: an image when one loads, else a letter on a coloured
// tile. set() does the file work and stores the letter, tint and image, then asks for a repaint;
// paintEvent() draws from what is stored and touches no files. The widget's side is rounded up, so
// 33.5 takes 34 pixels, while the drawing uses the exact side.
SavedAppMark::SavedAppMark(double side, QWidget* parent) : QWidget(parent), side_(side) {
    const int s = static_cast<int>(std::ceil(side));
    setFixedSize(s, s);
}

void SavedAppMark::set(const std::string& name, const std::string& home, const std::string& bundle,
                       const std::optional<std::string>& iconPath, int index) {
    letter_ = kit::qs(SettingsRules::markLetter(name));
    tint_ = SettingsRules::markTint(index);
    std::string found;
    QImage image;
    const auto tryFile = [&](const std::string& path) {
        if (!found.empty() || path.empty()) return;
        // The path shown now keeps its decoded image, so calling set() again with the same icon
        // does not read the file again.
        if (path == source_ && !icon_.isNull()) {
            found = path;
            image = icon_;
            return;
        }
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) return;
        QImage loaded(kit::qs(path));
        if (loaded.isNull()) return;
        found = path;
        image = std::move(loaded);
    };
    // The order is the priority: once one file has loaded, tryFile returns at once for the next.
    if (iconPath) tryFile(*iconPath);
    if (!bundle.empty()) tryFile(DesktopRegistration::iconPath(home, bundle));
    source_ = found;
    icon_ = image;
    update();
}

void SavedAppMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double radius = SettingsRules::markRadius(side_);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, side_, side_), radius, radius);
    if (!icon_.isNull()) {
        p.setClipPath(shape);
        p.drawImage(QRectF(0, 0, side_, side_), icon_);
        return;
    }
    // tint_ indexes this array unchecked, so markTint() must stay within 0 to 2.
    static constexpr kit::Color tints[3] = {kit::Color::blue, kit::Color::green, kit::Color::violet};
    p.fillPath(shape, kit::color(tints[tint_], this));
    p.setPen(kit::color(kit::Color::onAccent, this));
    p.setFont(kit::font(SettingsRules::markLetterSize(side_), QFont::Bold));
    p.drawText(QRectF(0, 0, side_, side_), Qt::AlignCenter, letter_);
}

}  // namespace qb::ui
