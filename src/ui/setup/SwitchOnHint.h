// What the Accessibility step shows in place of a demo clip: the app's logo and name beside a
// switch that turns itself on and off on a fixed 2.25 s loop, redrawn at most 30 times a second;
// once window access is on, the switch stays on.
#pragma once

#include <QTimer>
#include <QWidget>

namespace qb::ui {

class HintSwitch;

class SwitchOnHint : public QWidget {
public:
    explicit SwitchOnHint(QWidget* parent = nullptr);
    HintSwitch* hintSwitch() const { return switch_; }
    // Shows the switch as it stands at this clock time (seconds); the timer calls it with now.
    // A switch held on stays on whatever the time.
    void showTime(double seconds);
    // Holds the switch on (window access is on), or lets it loop again.
    void setHeldOn(bool held);
    bool heldOn() const { return held_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    HintSwitch* switch_;
    QTimer timer_;
    bool held_ = false;
};

}  // namespace qb::ui
