// Step 2: window access. The demo, the heading, and whether window access is on (an EWMH window
// manager runs) with a sentence saying why or what to do, all centred and following the
// controller live.
#pragma once

#include <QWidget>

namespace qb {
class AppModel;
}

namespace qb::ui {

class AccessibilityDemo;
class AccessibilityStatus;
namespace kit {
class Label;
}

class AccessibilityStep : public QWidget {
public:
    explicit AccessibilityStep(AppModel& model, QWidget* parent = nullptr);
    void refresh();
    AccessibilityDemo* demo() const { return demo_; }
    AccessibilityStatus* status() const { return status_; }
    kit::Label* detail() const { return detail_; }

private:
    AppModel& model_;
    AccessibilityDemo* demo_;
    AccessibilityStatus* status_;
    kit::Label* detail_;
};

}  // namespace qb::ui
