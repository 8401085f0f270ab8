// The square mark of a saved app: the first of its icons that loads as an image (files: PNG,
// SVG, ICNS...; savedAppIconFiles lists them; or an installed app's icon name, looked up in the
// icon theme), else a letter tile (the name's first letter on blue, green or violet by the app's
// position in the list).
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "core/look/Palette.h"

namespace qb::ui {

class SavedAppMark : public QWidget {
public:
    // `icons`: file paths, or icon names (without a "/"), tried in order.
    SavedAppMark(const std::string& name, const std::vector<std::string>& icons, int index, double side,
                 QWidget* parent = nullptr);

    bool hasIcon() const { return !icon_.isNull(); }
    // The letter tile's colour: blue, green, violet for positions 0, 1, 2, then again.
    static look::ThemeColor tileColor(int index);
    QString letter() const { return letter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString letter_;
    QImage icon_;
    int index_;
    double side_;
};

}  // namespace qb::ui
