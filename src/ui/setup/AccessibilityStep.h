// Step 2: turning on window access. The demo, the heading, the Open button, the drag tile and
// the permission's live state, all centred.
#pragma once

#include <QWidget>

namespace qb {
class AppModel;
}

namespace qb::ui {

class AccessibilityStatus;

class AccessibilityStep : public QWidget {
public:
    explicit AccessibilityStep(AppModel& model, QWidget* parent = nullptr);
    void refresh();
    AccessibilityStatus* status() const { return status_; }

private:
    AppModel& model_;
    AccessibilityStatus* status_;
};

}  // namespace qb::ui
