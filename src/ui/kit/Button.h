// The app's button: a 13 px medium label on a rounded fill, primary, secondary or destructive,
// with hover and pressed shades; drawn at 45 % when disabled.
#pragma once

#include <QPushButton>

namespace qb::ui::kit {

class Button : public QPushButton {
public:
    enum class Kind { primary, secondary, destructive };
    Button(const QString& title, Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind kind_;
    bool hovered_ = false;
};

}  // namespace qb::ui::kit
