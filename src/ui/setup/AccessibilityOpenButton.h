// The Accessibility step's green "Open Accessibility Settings" button, in fixed colours.
#pragma once

#include <QPushButton>

namespace qb::ui {

class AccessibilityOpenButton : public QPushButton {
public:
    explicit AccessibilityOpenButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qb::ui
