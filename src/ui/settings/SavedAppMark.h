// The square icon of a saved app: its icon when one is found, else its first letter on a tile
// in blue, green or violet by the row's position.
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

namespace qb::ui {

class SavedAppMark : public QWidget {
public:
    SavedAppMark(double side, QWidget* parent = nullptr);
    // Looks the icon up again: the configured icon file, else the icon registered with the
    // desktop for the bundle identifier; a file that is not an image is skipped.
    void set(const std::string& name, const std::string& home, const std::string& bundle,
             const std::optional<std::string>& iconPath, int index);
    bool hasIcon() const { return !icon_.isNull(); }
    QString letter() const { return letter_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side_;
    QImage icon_;
    QString letter_;
    int tint_ = 0;
    std::string source_;  // the icon file the image came from
};

}  // namespace qb::ui
