// The drawn switch of the Accessibility hint: a 36 x 20 capsule whose knob slides with
// `progress` (0 off, 1 on); green past 0.55.
#pragma once

#include <QWidget>

namespace qb::ui {

class HintSwitch : public QWidget {
public:
    explicit HintSwitch(QWidget* parent = nullptr);
    void setProgress(double progress);
    double progress() const { return progress_; }
    // The knob's left edge for a progress, clamped to 0...1: from 3 (off) to 19 (on).
    static double knobX(double progress);
    static bool trackOn(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_ = 0;
};

}  // namespace qb::ui
