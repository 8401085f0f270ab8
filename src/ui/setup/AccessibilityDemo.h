// The Accessibility step's demo area: a 1.6 : 1 box with a rounded outline holding the switch
// hint. The Linux edition ships no demo clip, so the hint always shows.
#pragma once

#include <QWidget>

namespace qb::ui {

class SwitchOnHint;

class AccessibilityDemo : public QWidget {
public:
    explicit AccessibilityDemo(QWidget* parent = nullptr);
    SwitchOnHint* hint() const { return hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SwitchOnHint* hint_;
};

}  // namespace qb::ui
